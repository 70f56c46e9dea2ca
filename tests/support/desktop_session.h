#pragma once
// A desktop of its own for a test that needs a real display: a headless Wayland compositor, or an
// X server with a window manager. Started before the test's application object exists (the
// platform is chosen when it is made), each on a free display or socket, and stopped by its
// process group; each ends with the test however the test ends (child_processes.h), and the
// session's folder goes with them. A test whose display cannot start is skipped.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

#include "tests/support/child_processes.h"

// ctest reads this exit code as "skipped".
constexpr int SkippedExitCode = 77;

class TDesktopSession {
 public:
  TDesktopSession() { QFile::setPermissions(Runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
  ~TDesktopSession() {
    for (auto it = Children.rbegin(); it != Children.rend(); ++it) {
      TestChildren::StopGroup(it->Pid);
      it->Reaper->CallOff();
    }
  }

  // A headless Weston; sets WAYLAND_DISPLAY and XDG_RUNTIME_DIR for what follows.
  bool StartWayland() {
    const QString weston = QStandardPaths::findExecutable("weston");
    if (weston.isEmpty()) return Fail("weston is not installed");
    const QString socket = QString("kelvaro-test-%1").arg(getpid());
    qputenv("XDG_RUNTIME_DIR", Runtime.path().toUtf8());
    if (!Spawn({weston, "--backend=headless-backend.so", "--socket=" + socket, "--no-config", "--idle-time=0",
                "--log=" + Runtime.filePath("weston.log")}))
      return Fail("weston did not start");
    if (!WaitFor(Runtime.filePath(socket))) return Fail("weston opened no socket");
    qputenv("WAYLAND_DISPLAY", socket.toUtf8());
    qunsetenv("DISPLAY");
    return true;
  }

  // Xvfb on a free display of the given size, with openbox on it when asked; sets DISPLAY.
  bool StartX(const QString& screen, bool windowManager) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) return Fail("Xvfb is not installed");
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return Fail("no pipe");
    // Xvfb picks the free display itself and writes its number to the pipe.
    const bool started = Spawn({xvfb, "-displayfd", QString::number(pipeEnds[1]), "-screen", "0", screen, "-nolisten",
                                "tcp", "-noreset"});
    close(pipeEnds[1]);
    char number[16] = {};
    const ssize_t got = started ? read(pipeEnds[0], number, sizeof number - 1) : -1;
    close(pipeEnds[0]);
    if (got <= 0) return Fail("Xvfb did not start");
    qputenv("DISPLAY", ":" + QByteArray(number).trimmed());
    qunsetenv("WAYLAND_DISPLAY");
    if (!windowManager) return true;
    const QString openbox = QStandardPaths::findExecutable("openbox");
    if (openbox.isEmpty()) return Fail("openbox is not installed");
    const QString ready = Runtime.filePath("openbox-ready");
    if (!Spawn({openbox, "--sm-disable", "--startup", "touch " + ready})) return Fail("openbox did not start");
    if (!WaitFor(ready)) return Fail("openbox did not come up");
    return true;
  }

  QString RuntimePath() const { return Runtime.path(); }
  QString Reason() const { return Why; }

 private:
  bool Fail(const QString& why) {
    Why = why;
    return false;
  }

  // Forks and execs with its output silenced; the child leads its own group and dies with the test.
  bool Spawn(const QStringList& command) {
    std::vector<QByteArray> words;
    for (const QString& word : command) words.push_back(word.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      TestChildren::EndWithParent(parent);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      execve(argv[0], argv.data(), environ);
      _exit(127);
    }
    setpgid(pid, pid);  // as the child does, so that the group exists whoever runs first
    TChild child{pid, std::make_unique<TReaper>()};
    // The first child's reaper also removes the session's folder.
    child.Reaper->Watch(pid, Children.empty() ? Runtime.path() : QString());
    Children.push_back(std::move(child));
    return true;
  }

  static bool WaitFor(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(path)) {
      if (clock.hasExpired(10000)) return false;
      QThread::msleep(10);
    }
    return true;
  }

  struct TChild {
    pid_t Pid;
    std::unique_ptr<TReaper> Reaper;
  };

  QTemporaryDir Runtime;
  std::vector<TChild> Children;
  QString Why;
};

// The main of a Qt Test class that needs real input events from an X display of its own (xcb):
// skipped (77) where no such display can start.
template <class TTest, class TApplication>
int ExecOnOwnX(int argc, char** argv) {
  TDesktopSession session;
  if (!session.StartX("1024x768x24", false)) {
    std::printf("SKIP: no X display of our own: %s\n", qPrintable(session.Reason()));
    return SkippedExitCode;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  TApplication app(argc, argv);
  TTest test;
  return QTest::qExec(&test, argc, argv);
}
