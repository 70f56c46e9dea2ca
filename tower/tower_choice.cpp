#include "tower/tower_choice.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

constexpr const char* kOrganization = "Kelvaro";
constexpr const char* kApplication = "Kelvaro";
constexpr const char* kDeviceKey = "Tower/Device";

// A path is taken from the current folder, as every program takes a file's name; a bare name that
// is no file there names a device of /dev ("ttyUSB0"), as the serial port's own naming has it.
QString DevicePath(const QString& name) {
  if (name.isEmpty() || QDir::isAbsolutePath(name)) return name;
  if (!name.contains(u'/') && !QFileInfo::exists(name)) return QStringLiteral("/dev/") + name;
  return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

}  // namespace

QString TowerOption(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--tower") && i + 1 < arguments.size()) return DevicePath(arguments[i + 1]);
    if (argument.startsWith(QLatin1String("--tower="))) return DevicePath(argument.mid(8));
  }
  return {};
}

QString NamedTowerDevice(const QStringList& arguments) {
  const QString option = TowerOption(arguments);
  return option.isEmpty() ? DevicePath(qEnvironmentVariable("KELVARO_TOWER")) : option;
}

QString ChosenTowerDevice(const QStringList& arguments) {
  const QString named = NamedTowerDevice(arguments);
  return named.isEmpty() ? StoredTowerDevice() : named;
}

QString StoredTowerDevice() {
  return QSettings(kOrganization, kApplication).value(kDeviceKey).toString();
}

void StoreTowerDevice(const QString& device) {
  QSettings settings(kOrganization, kApplication);
  if (device.isEmpty())
    settings.remove(kDeviceKey);
  else
    settings.setValue(kDeviceKey, device);
  settings.sync();
}
