#pragma once
// The program entry's application object.

#include <QApplication>

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  // Sets the title, creates the main window and the hidden secondary windows, runs the event loop.
  int RunKelvaro();

  // The last net of the general error report: an error that escapes an event handler is shown in
  // an error box and the program goes on. Closing the main window ends the program.
  bool notify(QObject* receiver, QEvent* event) override;
};
