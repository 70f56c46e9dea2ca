#include "window/recovery_notice.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

namespace {

constexpr int NotificationWaitMs = 2000;  // the program is ending: it waits no longer for the desktop

}  // namespace

bool NotifyDesktop(const QString& summary, const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusInterface notifications("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", bus);
  if (!notifications.isValid()) return false;
  notifications.setTimeout(NotificationWaitMs);
  const QDBusReply<uint> reply = notifications.call("Notify", QString("Kelvaro"), uint(0), QString("kelvaro"), summary,
                                                    body, QStringList(), QVariantMap{{"urgency", QVariant::fromValue(uchar(2))}},
                                                    int(-1));
  return reply.isValid();
}
