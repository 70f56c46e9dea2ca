#pragma once
// A program file checked as Open and "Chec&k" check it, read through the same document as Open
// reads it (the program with its former comments on top, the user strings with the former variable
// names after them), without any widget. Nothing is converted on disk, rewritten or deleted.

#include <QString>
#include <QStringList>

#include "checker/check.h"

struct TFileCheck {
  QString ReadError;     // "Cannot open file ..." when a file could not be read; nothing was checked
  bool Passed = false;   // the check found no error
  int Statements = 0;    // the records of a passed check
  QString Location;      // "FILE:LINE:COLUMN" of the faulty text's first character, in its file
  QString Message;       // the error as the box shows it ("Error 3 Unknown command")
  QString Note;          // the error in plain words, as the window's strip says it
  TCommandList Program;  // the checked program, for sending
};

TFileCheck CheckProgramFile(const QString& path);
// A program read from elsewhere (standard input), named `name` in the messages; no companion files.
TFileCheck CheckProgramLines(const QStringList& lines, const QString& name);
