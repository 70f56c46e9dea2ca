#pragma once
// "About this program": the user's manual of RCX Code, shown modally from "&About".

#include <QDialog>

class QPlainTextEdit;

class TFormAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TFormAbout(QWidget* parent = nullptr);
  ~TFormAbout() override;

  QPlainTextEdit* Memo1 = nullptr;  // the manual, read-only
};

// The manual as the window shows it.
QString AboutText();

// The instance the program entry creates hidden (or "&About" creates when there is none).
extern TFormAbout* FormAbout;
