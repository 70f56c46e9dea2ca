#pragma once
// The program entry's application object.

#include <QApplication>

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  // Sets the title, creates the main window and the hidden secondary windows, runs the event loop.
  int RunKelvaro();
};
