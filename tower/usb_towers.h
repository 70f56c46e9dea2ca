#pragma once
// The USB IR towers plugged into the machine, found in sysfs by their USB ids under the kernel's
// usbmisc class, and their device nodes found by device number: node names are never matched.

#include <QList>
#include <QString>
#include <sys/types.h>

#include "tower/system_roots.h"

struct TUsbTower {
  QString Node;          // the character device to open, the node the kernel made under /dev/usb/
  QString ClassName;     // its entry under /sys/class/usbmisc
  dev_t Number = 0;      // its device number (major 180)
  QString Manufacturer;  // as the tower reports itself over USB ("" when unknown)
  QString Product;
  QString SerialNumber;
};

inline constexpr const char* kTowerVendorId = "0694";
inline constexpr const char* kTowerProductId = "0001";
inline constexpr unsigned kUsbMiscMajor = 180;

// Every tower whose node exists, by device number.
QList<TUsbTower> FindUsbTowers(const TSystemRoots& roots = SystemRoots());
// True when the device is driven by the USB tower's line rather than as a serial port: a usbmisc
// character device (major 180) or a packet socket standing in for one (the simulated brick).
bool UsesUsbLine(const QString& devicePath);
// "180:160" as sysfs writes a device number; 0 when the text is not one.
dev_t ParseDeviceNumber(const QString& text);
// The text of a sysfs attribute, without its trailing newline ("" when unreadable).
QString ReadAttribute(const QString& path);
