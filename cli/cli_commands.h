#pragma once
// kelvaro-cli: what the window does with the brick, one command a run. Results go to standard
// output, messages to standard error, one line each.

#include <QStringList>

// How a run ended.
enum TExitCode {
  ExitSuccess = 0,
  ExitCheckError = 1,  // the check found an error
  ExitUsage = 2,       // bad usage, or a file that cannot be read
  ExitNoBrick = 3,     // no tower, or no brick answered
  ExitRefused = 4,     // the brick refused (memory, download error)
};

struct TTowerRequest;
// The send of `send --quiet`, for a command that sends the program first; the exit code.
int SendProgramQuietly(const QString& path, const TTowerRequest& tower);

// Runs the command named in the arguments (the program's own name first); the exit code.
int RunCommandLine(const QStringList& arguments);

// Called first thing in main: a standard input the program was started without is noted, and its
// number is kept by /dev/null so that no file the program opens later is read in its place.
void NoteStandardInput();
