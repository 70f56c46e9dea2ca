#pragma once
// A small machine of its own for device lookups: sysfs, /dev and /proc folders in a temporary
// folder, with serial ports, USB towers, consoles and other programs' open files as a test needs.
// Nodes are real character devices (mknod) of numbers no test ever opens.

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tower/system_roots.h"

class TDeviceTree {
 public:
  TDeviceTree() {
    for (const char* folder :
         {"sys/class/tty", "sys/class/usbmisc", "sys/devices/pci0/usb1", "dev/usb", "dev/serial/by-id", "proc"})
      QDir().mkpath(Dir.filePath(folder));
  }

  bool IsValid() const { return Dir.isValid(); }
  QString Path(const QString& relative) const { return Dir.filePath(relative); }
  TSystemRoots Roots() const { return {Path("sys"), Path("dev"), Path("proc")}; }

  // The text of sys/class/tty/console/active; a missing list when `text` is null.
  void SetConsoles(const QString& text) {
    const QString list = Path("sys/class/tty/console/active");
    QDir().mkpath(Path("sys/class/tty/console"));
    QFile::remove(list);
    if (!text.isNull()) Write(list, text + "\n");
  }

  // A character device node; false when this process may not make one.
  bool MakeNode(const QString& relative, unsigned major, unsigned minor) {
    QDir().mkpath(QFileInfo(Path(relative)).path());
    return ::mknod(QFile::encodeName(Path(relative)).constData(), S_IFCHR | 0600, makedev(major, minor)) == 0;
  }

  // A tty with hardware behind it; `usb` gives it a USB device with these names, `type` a serial-core type.
  bool AddTty(const QString& name, unsigned major, unsigned minor, const QString& type = {},
              const QStringList& usb = {}) {
    const QString entry = Path("sys/class/tty/" + name);
    QString device = Path("sys/devices/pci0/" + name);
    if (usb.size() == 3) device = UsbDevice("1-" + name, "0403", "6001", usb) + "/1-" + name + ":1.0";
    QDir().mkpath(device);
    QDir().mkpath(entry);
    QFile::link(device, entry + "/device");
    Write(entry + "/dev", QString("%1:%2\n").arg(major).arg(minor));
    if (!type.isEmpty()) Write(entry + "/type", type + "\n");
    return MakeNode("dev/" + name, major, minor);
  }

  // A usbmisc device of these ids, its node under dev/usb named `node` (never the class name).
  bool AddUsbMisc(const QString& className, const QString& node, unsigned minor, const QString& vendor,
                  const QString& product, const QStringList& names = {"Maker", "USB IR tower", ""}) {
    const QString interface = UsbDevice("2-" + className, vendor, product, names) + "/2-" + className + ":1.0";
    QDir().mkpath(interface);
    const QString entry = Path("sys/class/usbmisc/" + className);
    QDir().mkpath(entry);
    QFile::link(interface, entry + "/device");
    Write(entry + "/dev", QString("180:%1\n").arg(minor));
    return node.isEmpty() || MakeNode("dev/usb/" + node, 180, minor);
  }

  void AddById(const QString& name, const QString& target) { QFile::link(target, Path("dev/serial/by-id/" + name)); }

  // Another program with the device open.
  void AddHolder(int pid, const QString& command, const QString& device) {
    const QString process = Path(QString("proc/%1").arg(pid));
    QDir().mkpath(process + "/fd");
    Write(process + "/comm", command + "\n");
    QFile::link(device, process + "/fd/3");
  }

  static void Write(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
  }

 private:
  // A USB device folder with its ids and names (manufacturer, product, serial; "" leaves one out).
  QString UsbDevice(const QString& name, const QString& vendor, const QString& product, const QStringList& names) {
    const QString device = Path("sys/devices/pci0/usb1/" + name);
    QDir().mkpath(device);
    Write(device + "/idVendor", vendor + "\n");
    Write(device + "/idProduct", product + "\n");
    const char* files[] = {"manufacturer", "product", "serial"};
    for (int i = 0; i < 3 && i < names.size(); ++i)
      if (!names[i].isEmpty()) Write(device + "/" + files[i], names[i] + "\n");
    return device;
  }

  QTemporaryDir Dir;
};
