#pragma once
// Programs a test starts end with the test, however the test ends. Each child leads a process
// group of its own, so that stopping it stops whatever it started; the kernel kills it when the
// test process dies (a parent-death signal, asked for by the thread that starts it, which is the
// test's main thread here); and where it starts children of its own or uses a folder, a small
// reaper in a group of its own waits for the test: when the test dies first, the reaper kills the
// child's group and removes the folder. A test that ends normally calls the reaper off.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <vector>

extern char** environ;

namespace TestChildren {

// In the child between fork and exec, so async-signal-safe calls only.
inline void EndWithParent(pid_t parent) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the test died before the signal was asked for
}

// SIGTERM to the group, then SIGKILL to whatever is left of it after the grace.
inline void StopGroup(pid_t group, int graceMs = 2000) {
  if (group <= 0) return;
  kill(-group, SIGTERM);
  for (int waited = 0; waited < graceMs && kill(-group, 0) == 0; waited += 10) {
    waitpid(group, nullptr, WNOHANG);
    QThread::msleep(10);
  }
  kill(-group, SIGKILL);
  waitpid(group, nullptr, WNOHANG);
}

}  // namespace TestChildren

// Waits in a process of its own for the test to end; if the test dies without calling it off,
// kills a child's process group and removes the child's folder.
class TReaper {
 public:
  TReaper() = default;
  TReaper(const TReaper&) = delete;
  TReaper& operator=(const TReaper&) = delete;
  ~TReaper() { CallOff(); }

  bool Watch(pid_t group, const QString& folder = {}) {
    CallOff();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    // End of file on its input without "done" first means the test is gone.
    const QByteArray script =
        "read -r word; [ \"$word\" = done ] && exit 0; kill -s KILL -- \"-$1\" 2>/dev/null; sleep 0.2; "
        "[ -z \"$2\" ] || rm -rf -- \"$2\"";
    const QByteArray groupText = QByteArray::number(group), folderText = folder.toLocal8Bit();
    const char* argv[] = {"/bin/sh", "-c", script.constData(), "kelvaro-test-reaper", groupText.constData(),
                          folderText.constData(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // out of reach of the test's group signals
    posix_spawnattr_setpgroup(&attributes, 0);
    const int failed = posix_spawn(&Pid, argv[0], &files, &attributes, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(ends[0]);
    if (failed) {
      close(ends[1]);
      return false;
    }
    Pipe = ends[1];
    return true;
  }

  // The child was stopped by the test itself: the reaper leaves without doing anything.
  void CallOff() {
    if (Pipe < 0) return;
    const ssize_t written = write(Pipe, "done\n", 5);
    static_cast<void>(written);
    close(Pipe);
    Pipe = -1;
    waitpid(Pid, nullptr, 0);
  }

 private:
  int Pipe = -1;   // the test's end; closed by its death
  pid_t Pid = -1;  // the reaper
};

// A QProcess whose program ends with the test: started in its own group with the parent-death
// signal, stopped by group, and reaped when asked for (a program that starts children of its own
// or works in a folder that should not outlive the test).
class TTestBoundProcess : public QProcess {
 public:
  explicit TTestBoundProcess(bool reaped = false, const QString& folder = {}) : Reaped(reaped), Folder(folder) {
    AlsoInChild({});
  }
  ~TTestBoundProcess() override { Stop(); }

  // Starts the program; false when it did not start.
  bool Launch(const QString& program, const QStringList& arguments, int startMs = 5000) {
    start(program, arguments);
    if (!waitForStarted(startMs)) return false;
    if (Reaped) Reaper.Watch(static_cast<pid_t>(processId()), Folder);
    return true;
  }

  // A step of the child's own after the guard's, between fork and exec (async-signal-safe calls
  // only): a limit or a signal disposition the program is to start with.
  void AlsoInChild(std::function<void()> step) {
    const pid_t parent = getpid();
    setChildProcessModifier([parent, step] {
      TestChildren::EndWithParent(parent);
      if (step) step();
    });
  }

  // Ends its group: SIGTERM, then SIGKILL after the grace.
  void Stop(int graceMs = 5000) {
    if (state() != QProcess::NotRunning) {
      const pid_t group = static_cast<pid_t>(processId());
      ::kill(-group, SIGTERM);
      if (!waitForFinished(graceMs)) ::kill(-group, SIGKILL);
      waitForFinished(2000);
      ::kill(-group, SIGKILL);  // what the leader left behind
    }
    Reaper.CallOff();
  }

 private:
  bool Reaped;
  QString Folder;
  TReaper Reaper;
};
