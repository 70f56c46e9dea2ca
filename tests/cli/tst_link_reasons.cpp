// Why kelvaro-cli found no brick, against the simulated brick on pseudo-terminals: a device that
// another program holds open is told in one line, with the exit of no brick; with a device chosen
// (stored) its reason comes first and no hint sends the user looking for another device. The
// machine's ports are a device tree of the test's own, its entries leading to pseudo-terminals.
#include <unistd.h>

#include <QSerialPort>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <functional>

#include "cli/brick_connection.h"
#include "sim/pty_brick.h"
#include "tests/support/device_tree.h"
#include "tests/support/program_process.h"

namespace {

// What was written to standard error while `run` ran.
QString StandardError(const std::function<void()>& run) {
  QTemporaryFile file;
  if (!file.open()) return "(no file)";
  std::fflush(stderr);
  const int saved = ::dup(2);
  ::dup2(file.handle(), 2);
  run();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  file.seek(0);
  return QString::fromLocal8Bit(file.readAll());
}

// A serial port of the tree, its node leading to this device.
QString AddPort(TDeviceTree& tree, const QString& name, const QString& device) {
  const QString entry = tree.Path("sys/class/tty/" + name), hardware = tree.Path("sys/devices/pci0/" + name);
  QDir().mkpath(entry);
  QDir().mkpath(hardware);
  QFile::link(hardware, entry + "/device");
  TDeviceTree::Write(entry + "/dev", "188:5\n");
  QFile::link(device, tree.Path("dev/" + name));
  return tree.Path("dev/" + name);
}

QString Device(const TPtyBrick& brick) { return QString::fromStdString(brick.SlavePath()); }

const QString NoEcho = "No echo from the tower on %1: is the tower connected and switched on?";

}  // namespace

class TstLinkReasons : public QObject {
  Q_OBJECT

 private:
  TDeviceTree Tree;
  TPtyBrick Silent;   // a pseudo-terminal where no tower echoes
  TPtyBrick Held;     // one that this test holds as another program would
  QSerialPort Holder;

 private slots:
  void initTestCase() {
    QVERIFY(Tree.IsValid());
    Tree.SetConsoles("tty0");
    SetSystemRoots(Tree.Roots());
    QVERIFY2(Silent.Start(), Silent.ErrorText().c_str());
    QVERIFY2(Held.Start(), Held.ErrorText().c_str());
    Silent.WithBrick([](TSimBrick& b) {
      b.Faults.NoTower = true;
      return 0;
    });
    Holder.setPortName(Device(Held));
    QVERIFY2(Holder.open(QIODevice::ReadWrite), qPrintable(Holder.errorString()));
  }

  void cleanupTestCase() { SetSystemRoots(TSystemRoots()); }

  // The real binary, the device named by --tower or KELVARO_TOWER: one line, exit 3.
  void aNamedDeviceHeldByAnotherProgramIsToldInOneLine_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("fromEnvironment");
    QTest::newRow("poll") << QStringList{"poll", "0", "0"} << false;
    QTest::newRow("alive") << QStringList{"alive"} << false;
    QTest::newRow("poll, KELVARO_TOWER") << QStringList{"poll", "0", "0"} << true;
  }
  void aNamedDeviceHeldByAnotherProgramIsToldInOneLine() {
    QFETCH(QStringList, command);
    QFETCH(bool, fromEnvironment);
    QTemporaryDir folder;
    QProcessEnvironment environment = ProgramEnvironment(folder);
    if (fromEnvironment) environment.insert("KELVARO_TOWER", Device(Held));
    const TRun run = RunCli(folder, (fromEnvironment ? QStringList{} : QStringList{"--tower", Device(Held)}) + command,
                            &environment);
    QCOMPARE(run.Err, "kelvaro-cli: Port Com not ready: " + Device(Held) + " is in use by another program.\n");
    QCOMPARE(run.Exit, 3);
    QCOMPARE(run.Out, QString());
  }

  // The stored choice is port 1, the tree's ports follow: each port's reason in port order, the
  // chosen device's first, and no hint to check the device after it.
  void theChosenDevicesReasonComesFirst_data() {
    QTest::addColumn<bool>("chosenHeld");
    QTest::newRow("chosen device held") << true;
    QTest::newRow("chosen device without echo") << false;
  }
  void theChosenDevicesReasonComesFirst() {
    QFETCH(bool, chosenHeld);
    const QString other = AddPort(Tree, chosenHeld ? "ttyUSB5" : "ttyUSB6", Device(chosenHeld ? Silent : Held));
    const auto remove = qScopeGuard([&] {
      QFile::remove(other);
      QDir(Tree.Path(QString("sys/class/tty/") + (chosenHeld ? "ttyUSB5" : "ttyUSB6"))).removeRecursively();
    });
    // The lock of a serial port goes by the name it is opened by: the tree's name is held too.
    QSerialPort otherHolder(other);
    if (!chosenHeld) QVERIFY2(otherHolder.open(QIODevice::ReadWrite), qPrintable(otherHolder.errorString()));
    const QString held = "Port Com not ready: %1 is in use by another program.";
    const QString chosen = Device(chosenHeld ? Held : Silent);
    const QStringList expected = chosenHeld ? QStringList{held.arg(chosen), NoEcho.arg(other)}
                                            : QStringList{NoEcho.arg(chosen), held.arg(other)};
    TBrickConnection link({chosen, false});
    bool connected = true;
    const QString said = StandardError([&] { connected = link.Connect(); });
    QVERIFY(!connected);
    QCOMPARE(said, "kelvaro-cli: " + expected.join("\nkelvaro-cli: ") + "\n");
  }
};

QTEST_GUILESS_MAIN(TstLinkReasons)
#include "tst_link_reasons.moc"
