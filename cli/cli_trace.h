#pragma once
// kelvaro-cli trace: the program sent to a simulated brick and followed as it runs, a line for
// each statement a task reaches, through the brick's debugging socket beside the tower.

#include <QStringList>

#include "cli/brick_connection.h"

// `trace FILE [--duration S]`: the arguments after the command's name; the exit code.
int Trace(const QStringList& arguments, const TTowerRequest& tower);
