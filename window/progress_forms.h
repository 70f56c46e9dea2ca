#pragma once
// The two progress windows of printing and rich-text export: a small tool window that the user
// cannot close, with a text and a progress bar, shown while the job runs.

#include <QWidget>

class QLabel;
class QFrame;
class QProgressBar;

// The layout both progress windows share.
class TProgressForm : public QWidget {
  Q_OBJECT
 public:
  TProgressForm(const QString& caption, QWidget* parent);
  QLabel* Label1 = nullptr;              // "Preparing the file", then what the job does
  QFrame* Panel1 = nullptr;              // lowered frame around the bar
  QProgressBar* ProgressBar1 = nullptr;  // the character being formatted

 protected:
  // Only the job hides the window; the user cannot close it.
  void closeEvent(QCloseEvent* event) override;
};

class TFormPrinting : public TProgressForm {
  Q_OBJECT
 public:
  explicit TFormPrinting(QWidget* parent = nullptr);
};

class TFormSaving : public TProgressForm {
  Q_OBJECT
 public:
  explicit TFormSaving(QWidget* parent = nullptr);
};

// Created hidden by the program entry.
extern TFormPrinting* FormPrinting;
extern TFormSaving* FormSaving;
