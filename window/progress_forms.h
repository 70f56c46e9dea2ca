#pragma once
// The two progress windows of printing and rich-text export.

#include <QWidget>

class QLabel;
class QFrame;
class QProgressBar;

class TFormPrinting : public QWidget {
  Q_OBJECT
 public:
  explicit TFormPrinting(QWidget* parent = nullptr);
  QLabel* Label1 = nullptr;
  QFrame* Panel1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
};

class TFormSaving : public QWidget {
  Q_OBJECT
 public:
  explicit TFormSaving(QWidget* parent = nullptr);
  QLabel* Label1 = nullptr;
  QFrame* Panel1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
};

extern TFormPrinting* FormPrinting;
extern TFormSaving* FormSaving;
