#pragma once
// The words of kelvaro-cli's command line parsed into a command, its arguments and its options,
// with the tower it names apart.

#include <QString>
#include <QStringList>

#include "cli/brick_connection.h"

// The words of a command line: the command, its arguments and its options, the tower apart.
struct TInvocation {
  QString Command;
  QStringList Arguments;    // "-" among them: standard input
  QStringList Options;      // their names: "--quiet"
  QStringList OptionWords;  // as one word each, a value after "=": "--interval=500"
  TTowerRequest Tower;
  bool Help = false;
  bool Version = false;
};

// "" when the words (the program's own name first) are a command line, else what is wrong with them.
QString ParseInvocation(const QStringList& arguments, TInvocation& run);
