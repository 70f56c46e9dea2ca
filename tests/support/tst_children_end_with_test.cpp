// A test that dies does not leave its programs behind: a process that starts the fixtures as a
// test does (the simulated brick's program, a Wayland compositor, an X server with its window
// manager, a print scheduler, where installed) is killed with SIGKILL, and then none of the
// processes it started, nor their children, is left, and their folders are gone.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdio>
#include <memory>

#include "tests/support/desktop_session.h"
#include "tests/support/print_server.h"
#include "tests/support/program_process.h"

namespace {

constexpr char kAsTest[] = "--start-fixtures-and-wait";

struct TProcessInfo {
  QString Name;
  char State = '?';
  pid_t Parent = 0;
};

// From /proc/PID/stat: "PID (NAME) STATE PPID ..."; no name when the process is gone.
TProcessInfo InfoOf(pid_t pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray line = stat.readAll();
  const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
  if (open < 0 || close < open) return {};
  const QList<QByteArray> rest = line.mid(close + 2).split(' ');
  if (rest.size() < 2) return {};
  return {QString::fromLocal8Bit(line.mid(open + 1, close - open - 1)), rest[0].at(0), pid_t(rest[1].toInt())};
}

// Every process below `root`, children of children included.
QList<pid_t> Descendants(pid_t root) {
  QList<pid_t> found{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
      const pid_t pid = pid_t(entry.toInt());
      if (pid <= 0 || found.contains(pid) || !found.contains(InfoOf(pid).Parent)) continue;
      found << pid;
      grew = true;
    }
  }
  found.removeOne(root);
  return found;
}

bool Gone(pid_t pid) {
  const TProcessInfo info = InfoOf(pid);
  return info.Name.isEmpty() || info.State == 'Z';  // a zombie has ended; only its parent's reaping is left
}

// The test-like process: starts the fixtures, names their folders on standard output, and waits
// to be killed.
int StartFixturesAndWait(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TDesktopSession wayland, x;
  QStringList folders;
  if (wayland.StartWayland()) folders << wayland.RuntimePath();
  if (x.StartX("640x480x24", true)) folders << x.RuntimePath();
  auto brickFolder = std::make_unique<QTemporaryDir>();
  TRcxSimProcess sim(*brickFolder);
  if (sim.Ready()) folders << brickFolder->path();
  TPrintServer print;
  if (print.Start()) folders << print.Root.path();
  for (const QString& folder : folders) std::printf("folder %s\n", qPrintable(folder));
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) pause();
}

}  // namespace

class TstChildrenEndWithTest : public QObject {
  Q_OBJECT

 private slots:
  void nothingOfAKilledTestIsLeft() {
    QProcess test;
    test.start(QCoreApplication::applicationFilePath(), {kAsTest});
    QVERIFY(test.waitForStarted(5000));
    QStringList folders;
    QString line;
    while (line != "ready" && test.waitForReadyRead(30000)) {
      while (test.canReadLine()) {
        line = QString::fromLocal8Bit(test.readLine()).trimmed();
        if (line.startsWith("folder ")) folders << line.mid(7);
      }
    }
    QCOMPARE(line, QString("ready"));
    const QList<pid_t> started = Descendants(pid_t(test.processId()));
    QStringList names;
    for (pid_t pid : started) names << InfoOf(pid).Name;
    QVERIFY2(names.contains("kelvaro-rcxsim"), qPrintable(names.join(' ')));
    QVERIFY(!folders.isEmpty());

    kill(pid_t(test.processId()), SIGKILL);
    QVERIFY(test.waitForFinished(5000));
    for (pid_t pid : started) QTRY_VERIFY2_WITH_TIMEOUT(Gone(pid), qPrintable(InfoOf(pid).Name + " is left"), 10000);
    for (const QString& folder : folders)
      QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(folder), qPrintable(folder + " is left"), 10000);
    std::printf("%lld processes ended with the test: %s\n", static_cast<long long>(started.size()),
                qPrintable(names.join(' ')));
  }
};

int main(int argc, char** argv) {
  if (argc > 1 && qstrcmp(argv[1], kAsTest) == 0) return StartFixturesAndWait(argc, argv);
  QCoreApplication app(argc, argv);
  TstChildrenEndWithTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_children_end_with_test.moc"
