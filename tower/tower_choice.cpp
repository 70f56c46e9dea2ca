#include "tower/tower_choice.h"

#include <QSettings>

namespace {

constexpr const char* kOrganization = "Kelvaro";
constexpr const char* kApplication = "Kelvaro";
constexpr const char* kDeviceKey = "Tower/Device";

}  // namespace

QString TowerOption(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--tower") && i + 1 < arguments.size()) return arguments[i + 1];
    if (argument.startsWith(QLatin1String("--tower="))) return argument.mid(8);
  }
  return {};
}

QString ChosenTowerDevice(const QStringList& arguments) {
  const QString option = TowerOption(arguments);
  if (!option.isEmpty()) return option;
  const QString environment = qEnvironmentVariable("KELVARO_TOWER");
  if (!environment.isEmpty()) return environment;
  return StoredTowerDevice();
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
