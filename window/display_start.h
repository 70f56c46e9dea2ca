#pragma once
// The window system is reached when the application object is made. Where it cannot be (no
// display, or one that does not answer), Qt ends the program with an abort; a program that holds
// a TDisplayStart while it makes its application object instead prints one line saying why and
// how to run it, and exits with 1. Qt's messages of that moment are held back and passed on once
// the display answered.

class TDisplayStart {
 public:
  explicit TDisplayStart(const char* program);
  ~TDisplayStart() { Reached(); }
  TDisplayStart(const TDisplayStart&) = delete;
  TDisplayStart& operator=(const TDisplayStart&) = delete;

  // The application object exists: Qt's messages go their usual way again.
  void Reached();
};

// The line printed when the display cannot be reached.
const char* NoDisplayLine(const char* program);
