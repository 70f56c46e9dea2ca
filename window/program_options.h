#pragma once
// The window program's command line, read before the window system is reached, so that --help
// and --version answer on a console without a display:
//   kelvaro [--tower DEVICE | --tower=DEVICE] [FILE]     kelvaro --help | --version
// Qt's own options (-platform NAME, -style NAME, ...) are left for Qt.

#include <QString>
#include <QStringList>

struct TProgramOptions {
  bool Finished = false;  // --help, --version or a bad command line: answered, the program ends
  int ExitCode = 0;       // when finished: 0, or 2 for bad usage
  QString File;           // the program file to open at start-up, absolute; "" for none
};

// Reads the arguments after the program's name; writes the help, the version or the one-line
// complaint itself.
TProgramOptions ReadProgramOptions(const QStringList& arguments);
TProgramOptions ReadProgramOptions(int argc, char** argv);

// The text of --help.
QString ProgramHelp();
