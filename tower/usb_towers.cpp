#include "tower/usb_towers.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

constexpr int kDeviceLevels = 4;  // from the usbmisc entry's device (an interface) up to the USB device

// The USB device above a usbmisc entry: the first folder upwards that carries idVendor.
QString UsbDeviceOf(const QString& entry) {
  QString folder = QFileInfo(entry + QStringLiteral("/device")).canonicalFilePath();
  for (int level = 0; level < kDeviceLevels && !folder.isEmpty(); ++level) {
    if (QFileInfo::exists(folder + QStringLiteral("/idVendor"))) return folder;
    const QString parent = QFileInfo(folder).path();
    if (parent == folder) break;
    folder = parent;
  }
  return {};
}

bool IsTower(const QString& usbDevice) {
  return ReadAttribute(usbDevice + QStringLiteral("/idVendor"))
                 .compare(QLatin1String(kTowerVendorId), Qt::CaseInsensitive) == 0 &&
         ReadAttribute(usbDevice + QStringLiteral("/idProduct"))
                 .compare(QLatin1String(kTowerProductId), Qt::CaseInsensitive) == 0;
}

// The character device with this number: /dev/usb first, where the kernel puts it, then /dev.
QString NodeWithNumber(const QString& devRoot, dev_t number) {
  for (const QString& folder : {devRoot + QStringLiteral("/usb"), devRoot}) {
    const QStringList names = QDir(folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
      const QString path = folder + QLatin1Char('/') + name;
      struct stat status {};
      if (::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISCHR(status.st_mode) &&
          status.st_rdev == number)
        return path;
    }
  }
  return {};
}

}  // namespace

QString ReadAttribute(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.read(4096)).trimmed();
}

dev_t ParseDeviceNumber(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char(':'));
  if (parts.size() != 2) return 0;
  bool majorOk = false, minorOk = false;
  const unsigned major = parts[0].toUInt(&majorOk), minor = parts[1].toUInt(&minorOk);
  return majorOk && minorOk ? makedev(major, minor) : 0;
}

QList<TUsbTower> FindUsbTowers(const TSystemRoots& roots) {
  QList<TUsbTower> towers;
  const QString classFolder = roots.Sys + QStringLiteral("/class/usbmisc");
  for (const QString& name : QDir(classFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString entry = classFolder + QLatin1Char('/') + name;
    const dev_t number = ParseDeviceNumber(ReadAttribute(entry + QStringLiteral("/dev")));
    if (number == 0 || major(number) != kUsbMiscMajor) continue;
    const QString usbDevice = UsbDeviceOf(entry);
    if (usbDevice.isEmpty() || !IsTower(usbDevice)) continue;
    TUsbTower tower;
    tower.Node = NodeWithNumber(roots.Dev, number);
    if (tower.Node.isEmpty()) continue;
    tower.ClassName = name;
    tower.Number = number;
    tower.Manufacturer = ReadAttribute(usbDevice + QStringLiteral("/manufacturer"));
    tower.Product = ReadAttribute(usbDevice + QStringLiteral("/product"));
    tower.SerialNumber = ReadAttribute(usbDevice + QStringLiteral("/serial"));
    towers << tower;
  }
  std::sort(towers.begin(), towers.end(),
            [](const TUsbTower& a, const TUsbTower& b) { return minor(a.Number) < minor(b.Number); });
  return towers;
}

bool UsesUsbLine(const QString& devicePath) {
  struct stat status {};
  if (::stat(QFile::encodeName(devicePath).constData(), &status) != 0) return false;
  if (S_ISSOCK(status.st_mode)) return true;
  return S_ISCHR(status.st_mode) && major(status.st_rdev) == kUsbMiscMajor;
}
