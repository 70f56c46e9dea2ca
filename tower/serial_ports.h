#pragma once
// The machine's tower devices behind the control's port numbers 1 to 4, and what is known about
// a device before it is opened: whether the system may use it as its console, who may open it,
// and whether another program has it.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "tower/system_roots.h"

// Orders port names ("ttyS0", "ttyUSB1", ...): USB serial adapters first (ttyUSB, then ttyACM),
// then built-in ports (ttyS), each by number; other names last, by name.
QStringList OrderSerialPortNames(const QStringList& names);

// The serial ports' names ("ttyUSB0"): ttys with a device behind them whose node exists.
QStringList SerialPortNames(const TSystemRoots& roots = SystemRoots());

// Candidate device paths in port order: USB towers, then the serial ports in their order.
QStringList SerialDevicePaths();
QStringList SerialDevicePathsIn(const TSystemRoots& roots);

// The device of port 1 to 4, or "" when the machine has no such port.
QString SerialPortDevice(int port);

// Why the device must never be opened as (possibly) the system's console, or "" when it may be.
// `activeConsoles` is the text of /sys/class/tty/console/active ("tty0 ttyS0"); when that list
// could not be read or is empty, every built-in serial port (ttyS) is refused as well, since any
// of them may be the console. Consoles are recognised by device number, so a link or another
// name for one is refused too.
QString ConsoleRefusalIn(const QString& activeConsoles, const QString& devicePath,
                         const TSystemRoots& roots = SystemRoots());
QString ConsoleRefusal(const QString& devicePath, const TSystemRoots& roots = SystemRoots());
bool IsConsoleIn(const QString& activeConsoles, const QString& devicePath);

// True when the device must not be opened because the system may use it as its console.
bool IsSystemConsole(const QString& devicePath);

// The name of the group that owns the device ("dialout"), or "" when it cannot be read.
QString DeviceGroup(const QString& devicePath);

// What to tell a user whose open was refused: the group to join when one owns the device. Qt also
// reports a port locked by another program as a permission error; a device this process may
// read and write is that case, and joining a group would not help.
QString PermissionAdviceText(const QString& devicePath, const QString& group, bool accessible);
QString PermissionAdvice(const QString& devicePath);
// The same for a USB tower's node, which udev gives to the logged-in user once Kelvaro's rule is in.
QString UsbPermissionAdvice(const QString& devicePath);

// The other program that holds the device open, as "name (process N)", or "".
QString DeviceHolder(const QString& devicePath, const TSystemRoots& roots = SystemRoots());
// The same for several devices in one pass over the process table, by each device's real path.
QHash<QString, QString> DeviceHolders(const QStringList& devicePaths, const TSystemRoots& roots = SystemRoots());

// What the machine says of one candidate tower device, for the tower dialog and the ports list.
struct TPortInfo {
  QString Device;        // the path opened
  QString Description;   // as the system describes it ("" when unknown)
  QString Manufacturer;
  QString SerialNumber;
  QString ById;          // its /dev/serial/by-id/ name, when there is one
  bool UsbTower = false; // a USB IR tower rather than a serial port
  QString Unusable;      // "" when it may be tried, else why not (console, permission, in use, absent)
};

// The candidate devices in port order, with what is known of each before it is opened.
QList<TPortInfo> DescribeTowerDevices();
QList<TPortInfo> DescribeTowerDevicesIn(const TSystemRoots& roots);
// The same for one device path, listed or not. Nothing is opened.
TPortInfo DescribeTowerDevice(const QString& devicePath);
TPortInfo DescribeTowerDeviceIn(const QString& devicePath, const TSystemRoots& roots);
