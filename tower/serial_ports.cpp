#include "tower/serial_ports.h"

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>
#include <cctype>
#include <climits>
#include <tuple>

#include "tower/usb_towers.h"

namespace {

constexpr unsigned kTtyMajor = 4;           // virtual terminals (minors 0-63) and ttyS (64 and up)
constexpr unsigned kFirstBuiltInMinor = 64;
constexpr unsigned kConsoleMajor = 5, kConsoleMinor = 1;  // /dev/console
constexpr const char* kUnknownType = "0";   // a serial-core port with no hardware behind it
constexpr unsigned kFirstPtyMajor = 136, kLastPtyMajor = 143;  // pseudo-terminals' far ends

// Sort key of a port name: family rank (USB adapters before built-in ports), number, name.
std::tuple<int, int, QString> PortOrder(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^tty(USB|ACM|S)(\\d+)$"));
  const QRegularExpressionMatch match = pattern.match(name);
  if (!match.hasMatch()) return {3, 0, name};
  const QString family = match.captured(1);
  const int rank = family == QLatin1String("USB") ? 0 : family == QLatin1String("ACM") ? 1 : 2;
  return {rank, match.captured(2).toInt(), name};
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// The device number of a character device (links followed), else 0.
dev_t CharDeviceNumber(const QString& path) {
  struct stat status {};
  if (::stat(Native(path).constData(), &status) != 0 || !S_ISCHR(status.st_mode)) return 0;
  return status.st_rdev;
}

QString RealPath(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

bool IsBuiltInSerial(dev_t number, const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^ttyS\\d+$"));
  if (number != 0 && major(number) == kTtyMajor && minor(number) >= kFirstBuiltInMinor) return true;
  return pattern.match(name).hasMatch();
}

// The device numbers of the named consoles: sysfs's own record, else the node's.
QList<dev_t> ConsoleNumbers(const QStringList& names, const TSystemRoots& roots) {
  QList<dev_t> numbers{makedev(kConsoleMajor, kConsoleMinor)};
  for (const QString& name : names) {
    dev_t number =
        ParseDeviceNumber(ReadAttribute(roots.Sys + QStringLiteral("/class/tty/") + name + QStringLiteral("/dev")));
    if (number == 0) number = CharDeviceNumber(roots.Dev + QLatin1Char('/') + name);
    if (number != 0) numbers << number;
    // tty0 is whichever virtual terminal is in front.
    if (name == QLatin1String("tty0"))
      for (unsigned vt = 1; vt < kFirstBuiltInMinor; ++vt) numbers << makedev(kTtyMajor, vt);
  }
  return numbers;
}

QString ConsoleListPath(const TSystemRoots& roots) { return roots.Sys + QStringLiteral("/class/tty/console/active"); }

// What sysfs says of the USB device behind a tty: the first folder upwards with a product name.
void DescribeFromSysfs(const QString& name, const TSystemRoots& roots, TPortInfo& port) {
  QString folder =
      QFileInfo(roots.Sys + QStringLiteral("/class/tty/") + name + QStringLiteral("/device")).canonicalFilePath();
  for (int level = 0; level < 4 && !folder.isEmpty(); ++level) {
    if (QFileInfo::exists(folder + QStringLiteral("/idVendor"))) {
      port.Description = ReadAttribute(folder + QStringLiteral("/product"));
      port.Manufacturer = ReadAttribute(folder + QStringLiteral("/manufacturer"));
      port.SerialNumber = ReadAttribute(folder + QStringLiteral("/serial"));
      return;
    }
    folder = QFileInfo(folder).path();
  }
}

void DescribeFromQt(const QString& devicePath, const QList<QSerialPortInfo>& known, TPortInfo& port) {
  for (const QSerialPortInfo& info : known) {
    if (info.systemLocation() != devicePath && RealPath(info.systemLocation()) != RealPath(devicePath)) continue;
    if (!info.description().isEmpty()) port.Description = info.description();
    if (!info.manufacturer().isEmpty()) port.Manufacturer = info.manufacturer();
    if (!info.serialNumber().isEmpty()) port.SerialNumber = info.serialNumber();
  }
}

QString ByIdName(const QString& devicePath, const TSystemRoots& roots) {
  const QString real = RealPath(devicePath);
  const QDir byId(roots.Dev + QStringLiteral("/serial/by-id"));
  for (const QString& name : byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString link = byId.filePath(name);
    if (link != devicePath && RealPath(link) == real) return link;
  }
  return {};
}

QString WhyUnusable(const QString& devicePath, bool usbLine, const TSystemRoots& roots,
                    const QHash<QString, QString>& holders) {
  if (!QFileInfo::exists(devicePath)) return QStringLiteral("%1: no such device.").arg(devicePath);
  const QString console = ConsoleRefusal(devicePath, roots);
  if (!console.isEmpty()) return console;
  if (::access(Native(devicePath).constData(), R_OK | W_OK) != 0)
    return usbLine ? UsbPermissionAdvice(devicePath) : PermissionAdvice(devicePath);
  // A pseudo-terminal is held by the program on its other side (a simulated brick): that is no other user.
  const dev_t number = CharDeviceNumber(devicePath);
  if (major(number) >= kFirstPtyMajor && major(number) <= kLastPtyMajor) return {};
  const QString holder = holders.value(RealPath(devicePath));
  if (!holder.isEmpty()) return QStringLiteral("%1 is in use by another program: %2.").arg(devicePath, holder);
  return {};
}

}  // namespace

QStringList OrderSerialPortNames(const QStringList& names) {
  QStringList ordered = names;
  std::sort(ordered.begin(), ordered.end(),
            [](const QString& a, const QString& b) { return PortOrder(a) < PortOrder(b); });
  return ordered;
}

QStringList SerialPortNames(const TSystemRoots& roots) {
  QStringList names;
  const QDir ttys(roots.Sys + QStringLiteral("/class/tty"));
  for (const QString& name : ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString entry = ttys.filePath(name);
    if (!QFileInfo::exists(entry + QStringLiteral("/device"))) continue;  // virtual terminals, ptys
    if (ReadAttribute(entry + QStringLiteral("/type")) == QLatin1String(kUnknownType)) continue;
    if (QFileInfo::exists(roots.Dev + QLatin1Char('/') + name)) names << name;
  }
  return OrderSerialPortNames(names);
}

QStringList SerialDevicePaths() { return SerialDevicePathsIn(SystemRoots()); }

QStringList SerialDevicePathsIn(const TSystemRoots& roots) {
  QStringList paths;
  for (const TUsbTower& tower : FindUsbTowers(roots)) paths << tower.Node;
  for (const QString& name : SerialPortNames(roots)) paths << roots.Dev + QLatin1Char('/') + name;
  return paths;
}

QString SerialPortDevice(int port) {
  const QStringList paths = SerialDevicePaths();
  if (port < 1 || port > 4 || port > paths.size()) return {};
  return paths[port - 1];
}

QString ConsoleRefusalIn(const QString& activeConsoles, const QString& devicePath, const TSystemRoots& roots) {
  const QString real = RealPath(devicePath);
  const QString name = QFileInfo(real).fileName();
  const dev_t number = CharDeviceNumber(devicePath);
  const QStringList names = activeConsoles.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  const QString isConsole = QStringLiteral("%1 is the system console and is never opened.").arg(devicePath);
  if (real == QLatin1String("/dev/console") || real == roots.Dev + QStringLiteral("/console")) return isConsole;
  if ((number != 0 && ConsoleNumbers(names, roots).contains(number)) || names.contains(name)) return isConsole;
  if (names.isEmpty() && IsBuiltInSerial(number, name))
    return QStringLiteral("%1 is a built-in serial port and may be the system console: the list of consoles "
                          "(%2) cannot be read or is empty, so no built-in serial port is opened.")
        .arg(devicePath, ConsoleListPath(roots));
  return {};
}

QString ConsoleRefusal(const QString& devicePath, const TSystemRoots& roots) {
  QFile list(ConsoleListPath(roots));
  const QString active = list.open(QIODevice::ReadOnly) ? QString::fromLatin1(list.readAll()) : QString();
  return ConsoleRefusalIn(active, devicePath, roots);
}

bool IsConsoleIn(const QString& activeConsoles, const QString& devicePath) {
  return !ConsoleRefusalIn(activeConsoles, devicePath).isEmpty();
}

bool IsSystemConsole(const QString& devicePath) {
  return !ConsoleRefusal(devicePath).isEmpty();
}

QString DeviceGroup(const QString& devicePath) {
  struct stat status {};
  if (::stat(Native(devicePath).constData(), &status) != 0) return {};
  const struct group* owner = ::getgrgid(status.st_gid);
  return owner ? QString::fromLocal8Bit(owner->gr_name) : QString();
}

QString PermissionAdviceText(const QString& devicePath, const QString& group, bool accessible) {
  if (accessible) return QStringLiteral("%1 is in use by another program.").arg(devicePath);
  if (group.isEmpty() || group == QLatin1String("root"))
    return QStringLiteral("%1: permission denied.").arg(devicePath);
  return QStringLiteral("%1: permission denied. Join the group \"%2\" (sudo usermod -aG %2 $USER), "
                        "then log in again.").arg(devicePath, group);
}

QString PermissionAdvice(const QString& devicePath) {
  const bool accessible = ::access(Native(devicePath).constData(), R_OK | W_OK) == 0;
  return PermissionAdviceText(devicePath, DeviceGroup(devicePath), accessible);
}

QString UsbPermissionAdvice(const QString& devicePath) {
  return QStringLiteral("%1: permission denied. Install Kelvaro's udev rule for the USB tower "
                        "(60-kelvaro-usb-tower.rules, into /etc/udev/rules.d), then plug the tower in again.")
      .arg(devicePath);
}

QHash<QString, QString> DeviceHolders(const QStringList& devicePaths, const TSystemRoots& roots) {
  QSet<QByteArray> wanted;
  for (const QString& path : devicePaths) wanted << Native(RealPath(path));
  QHash<QString, QString> holders;
  const QByteArray processes = Native(roots.Proc);
  const QByteArray self = QByteArray::number(::getpid());
  const bool realTable = roots.Proc == TSystemRoots().Proc;
  DIR* table = ::opendir(processes.constData());
  if (!table) return holders;
  while (const dirent* process = ::readdir(table)) {
    const QByteArray pid(process->d_name);
    if (pid.isEmpty() || !std::all_of(pid.begin(), pid.end(), ::isdigit) || (realTable && pid == self)) continue;
    DIR* fds = ::opendir((processes + '/' + pid + "/fd").constData());
    if (!fds) continue;  // another user's process, or gone meanwhile
    while (const dirent* fd = ::readdir(fds)) {
      char target[PATH_MAX];
      const ssize_t size = ::readlinkat(::dirfd(fds), fd->d_name, target, sizeof target - 1);
      if (size <= 0 || !wanted.contains(QByteArray(target, static_cast<qsizetype>(size)))) continue;
      const QString device = QFile::decodeName(QByteArray(target, static_cast<qsizetype>(size)));
      if (holders.contains(device)) continue;
      const QString command = ReadAttribute(QFile::decodeName(processes + '/' + pid + "/comm"));
      holders.insert(device, QStringLiteral("%1 (process %2)").arg(command.isEmpty() ? QStringLiteral("?") : command,
                                                                  QString::fromLatin1(pid)));
    }
    ::closedir(fds);
  }
  ::closedir(table);
  return holders;
}

QString DeviceHolder(const QString& devicePath, const TSystemRoots& roots) {
  return DeviceHolders({devicePath}, roots).value(RealPath(devicePath));
}

namespace {

// What Qt knows comes from udev on the real machine only; a test's own tree has none of it.
TPortInfo Describe(const QString& devicePath, const TSystemRoots& roots, const QList<TUsbTower>& towers,
                   const QList<QSerialPortInfo>& known, const QHash<QString, QString>& holders) {
  TPortInfo port;
  port.Device = devicePath;
  const dev_t number = CharDeviceNumber(devicePath);
  for (const TUsbTower& tower : towers) {
    if (number == 0 || tower.Number != number) continue;
    port.UsbTower = true;
    port.Description = tower.Product;
    port.Manufacturer = tower.Manufacturer;
    port.SerialNumber = tower.SerialNumber;
  }
  port.UsbTower = port.UsbTower || UsesUsbLine(devicePath);
  if (!port.UsbTower) {
    DescribeFromSysfs(QFileInfo(RealPath(devicePath)).fileName(), roots, port);
    DescribeFromQt(devicePath, known, port);
  }
  port.ById = ByIdName(devicePath, roots);
  port.Unusable = WhyUnusable(devicePath, port.UsbTower, roots, holders);
  return port;
}

QList<QSerialPortInfo> QtPorts(const TSystemRoots& roots) {
  return roots == TSystemRoots() ? QSerialPortInfo::availablePorts() : QList<QSerialPortInfo>();
}

}  // namespace

TPortInfo DescribeTowerDevice(const QString& devicePath) { return DescribeTowerDeviceIn(devicePath, SystemRoots()); }

TPortInfo DescribeTowerDeviceIn(const QString& devicePath, const TSystemRoots& roots) {
  return Describe(devicePath, roots, FindUsbTowers(roots), QtPorts(roots), DeviceHolders({devicePath}, roots));
}

QList<TPortInfo> DescribeTowerDevices() { return DescribeTowerDevicesIn(SystemRoots()); }

QList<TPortInfo> DescribeTowerDevicesIn(const TSystemRoots& roots) {
  const QList<TUsbTower> towers = FindUsbTowers(roots);
  const QList<QSerialPortInfo> known = QtPorts(roots);
  const QStringList paths = SerialDevicePathsIn(roots);
  const QHash<QString, QString> holders = DeviceHolders(paths, roots);
  QList<TPortInfo> ports;
  for (const QString& path : paths) ports << Describe(path, roots, towers, known, holders);
  return ports;
}
