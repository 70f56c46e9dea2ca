#pragma once
// Where the machine's device tree is read: sysfs, the device nodes and the process table. Tests
// point these at a small tree of their own so that nothing of the real machine is looked at.

#include <QString>

struct TSystemRoots {
  QString Sys = QStringLiteral("/sys");    // sysfs: tty and usbmisc classes, USB ids
  QString Dev = QStringLiteral("/dev");    // device nodes and /dev/serial/by-id
  QString Proc = QStringLiteral("/proc");  // open files of other programs (a device in use)
  bool operator==(const TSystemRoots&) const = default;
};

// The roots every device lookup uses unless it is given others: the real machine's by default.
const TSystemRoots& SystemRoots();
void SetSystemRoots(const TSystemRoots& roots);
