#include "window/recovery_notice.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QVariantMap>

namespace {

constexpr int NotificationWaitMs = 2000;  // the program is ending: it waits no longer for the desktop

// A session bus the desktop runs: named in the environment, or at its usual place. Without one the
// bus library would start a bus of its own, which nobody listens on.
bool HasSessionBus() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(runtime + "/bus");
}

}  // namespace

bool NotifyDesktop(const QString& summary, const QString& body) {
  if (!HasSessionBus()) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusInterface notifications("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", bus);
  if (!notifications.isValid()) return false;
  notifications.setTimeout(NotificationWaitMs);
  const QDBusReply<uint> reply =
      notifications.call("Notify", QString("Kelvaro"), uint(0), QString("kelvaro"), summary, body, QStringList(),
                         QVariantMap{{"urgency", QVariant::fromValue(uchar(2))}}, int(-1));
  return reply.isValid();
}
