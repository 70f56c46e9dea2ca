// A program that could be kept nowhere (neither the home folder nor the state folder takes a new
// file) is said by the desktop's notification, which a private session bus with a notification
// service of the test's own receives; standard error alone is never seen on a desktop.
#include <QDBusConnection>
#include <QDir>
#include <QMutex>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <unistd.h>

#include "base/on_exit.h"
#include "tests/support/child_processes.h"
#include "tests/window/file_test_support.h"
#include "tests/window/window_test_support.h"
#include "window/termination_signals.h"

// The desktop's notification service as far as the program uses it; it answers in a thread of its
// own, since the program's call waits for the answer on the window's thread.
class TNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QStringList Received() {
    QMutexLocker lock(&Guard);
    return Notices;
  }

 public slots:
  uint Notify(const QString& application, uint, const QString&, const QString& summary, const QString& body,
              const QStringList&, const QVariantMap&, int) {
    QMutexLocker lock(&Guard);
    Notices << application + ": " + summary + "\n" + body;
    return uint(Notices.size());
  }

 private:
  QMutex Guard;
  QStringList Notices;
};

class TestRecoveryNotice : public QObject {
  Q_OBJECT

 private slots:
  void aProgramKeptNowhereIsToldByTheDesktop() {
    TTestBoundProcess bus;
    if (!bus.Launch("dbus-daemon", {"--session", "--nofork", "--print-address"})) QSKIP("no dbus-daemon here");
    QVERIFY(bus.waitForReadyRead(5000));
    const QString address = QString::fromLatin1(bus.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLatin1());
    QThread serviceThread;
    auto* service = new TNotificationService;
    service->moveToThread(&serviceThread);
    serviceThread.start();
    QDBusConnection connection = QDBusConnection::connectToBus(address, "notifications");
    QVERIFY(connection.registerObject("/org/freedesktop/Notifications", service, QDBusConnection::ExportAllSlots));
    QVERIFY(connection.registerService("org.freedesktop.Notifications"));

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("home") && QDir(dir.path()).mkpath("state"));
    qputenv("HOME", dir.filePath("home").toLocal8Bit());
    qputenv("XDG_STATE_HOME", dir.filePath("state").toLocal8Bit());
    QStringList locked;
    const TOnExit unlock([&locked] {
      for (const QString& folder : locked) UnlockFolder(folder);
    });
    for (const char* folder : {"home", "state"}) {
      if (!LockFolder(dir.filePath(folder))) QSKIP("no way to make a folder refuse new files here");
      locked << dir.filePath(folder);
    }
    int code = -1;
    {
      TWindowUnderTest window;
      QVERIFY(window.Show());
      EndOnTerminationSignals(*window.Window, [&code](int exitCode) { code = exitCode; });
      window->Memo1->setPlainText("On(B)");
      QCOMPARE(::kill(::getpid(), SIGTERM), 0);
      QTRY_COMPARE(code, 128 + SIGTERM);
    }
    QTRY_COMPARE(service->Received().size(), 1);
    QVERIFY2(service->Received()[0].startsWith("Kelvaro: The unsaved program was lost\n"),
             qPrintable(service->Received()[0]));
    QVERIFY(service->Received()[0].contains("could not be kept anywhere"));
    QVERIFY(QDir(dir.filePath("home")).entryList(QDir::Files).isEmpty());
    connection.unregisterService("org.freedesktop.Notifications");
    QDBusConnection::disconnectFromBus("notifications");
    serviceThread.quit();
    serviceThread.wait();
    delete service;
  }
};

QTEST_MAIN(TestRecoveryNotice)
#include "tst_recovery_notice.moc"
