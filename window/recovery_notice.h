#pragma once
// What the desktop is told when the program cannot tell it in a window: a notification through the
// desktop's notification service, where one runs; nothing otherwise.

#include <QString>

// Returns whether a notification service took it.
bool NotifyDesktop(const QString& summary, const QString& body);
