#pragma once
// kelvaro-cli's help: one table of its commands, from which both the overview (--help) and each
// command's own help (COMMAND --help) are made, and the version line.

#include <QString>

// The overview: every command, the options and the exit codes.
QString GeneralHelp();
// One command's help; "" for a name that is no command.
QString CommandHelp(const QString& command);
// "kelvaro-cli 2.0".
QString VersionText();
