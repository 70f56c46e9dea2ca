#pragma once
// The program entry's application object, and what the whole program shares of the desktop: the
// caption font, the busy pointer and the default beep.

#include <QApplication>
#include <QCursor>
#include <QFont>

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  // Sets the title, creates the main window and the hidden secondary windows, opens the program
  // file named on the command line, if any, and runs the event loop.
  int RunKelvaro(const QString& programFile = {});

  // The last net of the general error report: an error that escapes an event handler is shown in
  // an error box and the program goes on. Closing the main window ends the program.
  bool notify(QObject* receiver, QEvent* event) override;
};

// The window's captions: "MS Sans Serif" at 8 points, or Arial where the classic face is missing,
// sized as 8 points are at 96 dots per inch whatever the screen's font resolution, so that captions
// keep their proportion to the controls, which are placed in pixels.
QFont CaptionFont();

// Makes the caption font the application's: menus, dialogs and message boxes read in the same
// face and size as the window.
void UseCaptionFontThroughout();

// A font's size in pixels as it is in points at 96 dots per inch, whatever the screen's resolution.
void SetPointSizeAt96Dpi(QFont& font, double points);

// The busy pointer: a still hourglass drawn by the program, the same on every platform (the
// theme's animated wait cursor is not used).
QCursor BusyCursor();

// Whether a control shows the busy pointer.
bool IsBusyCursor(const QCursor& cursor);

// The default beep: the desktop's "bell" sound event, heard on Wayland too; Qt's beep where no
// sound event can be played. Returns whether the sound event was played.
bool SystemBeep();
