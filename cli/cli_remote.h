#pragma once
// The remote control's commands of kelvaro-cli: statements carried out at once ("do"), the
// brick's memory ("memory") and a message as another brick sends it ("message"). Each asks the
// brick one Alive, then only its own requests.

#include <QStringList>

#include "cli/brick_connection.h"

// STATEMENTS joined by blanks as one line, or "-": standard input, each line carried out when read.
int DoStatements(const QStringList& statements, const TTowerRequest& tower);
int PrintMemory(const TTowerRequest& tower);
int SendMessage(const QString& message, const TTowerRequest& tower);
