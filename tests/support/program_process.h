#pragma once
// The real programs as a user starts them: kelvaro-cli run to its end, kelvaro-rcxsim serving
// behind its --link symlink until the test stops it. Each test gets its own folder and its own
// configuration folder, so that no stored tower choice of the machine's leaks in. Both end with
// the test even when it dies (child_processes.h); the simulator's folder goes with it. The state
// folder (what kelvaro-cli records of its sends) is the test's own too.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/child_processes.h"

// What a run of one of the programs gave.
struct TRun {
  int Exit = -1;
  QString Out;
  QString Err;
};

// A program run to its end (killed after timeoutMs) in this environment; input is its whole
// standard input, workingFolder its current folder.
inline TRun RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                       const QByteArray& input = {}, const QString& workingFolder = {}, int timeoutMs = 60000) {
  TTestBoundProcess process;
  process.setProcessEnvironment(environment);
  if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
  TRun run;
  const bool started = process.Launch(program, arguments);
  if (started) {
    process.write(input);
    process.closeWriteChannel();
  }
  if (!started || !process.waitForFinished(timeoutMs)) {
    process.Stop(0);
    return run;
  }
  run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.Err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

inline QProcessEnvironment ProgramEnvironment(const QTemporaryDir& folder) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
  environment.insert("XDG_STATE_HOME", folder.filePath("state"));
  environment.remove("KELVARO_TOWER");
  return environment;
}

// kelvaro-cli run to its end; input is its whole standard input, workingFolder its current folder.
inline TRun RunCli(const QTemporaryDir& folder, const QStringList& arguments,
                   const QProcessEnvironment* environment = nullptr, const QByteArray& input = {},
                   const QString& workingFolder = {}) {
  return RunProgram(KELVARO_CLI, arguments, environment ? *environment : ProgramEnvironment(folder), input,
                    workingFolder);
}

// kelvaro-rcxsim --link FOLDER/tower, with every request in hex on its standard error.
class TRcxSimProcess {
 public:
  explicit TRcxSimProcess(const QTemporaryDir& folder, const QStringList& options = {})
      : LinkPath(folder.filePath("tower")), Sim(true, folder.path()) {
    Sim.Launch(KELVARO_RCXSIM, QStringList{"--link", LinkPath, "--verbose"} + options);
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(LinkPath) && clock.elapsed() < 5000) QTest::qWait(10);
  }
  ~TRcxSimProcess() { Sim.Stop(); }
  bool Ready() const { return QFileInfo::exists(LinkPath); }
  // Every exchange heard so far, one "REQUEST -> REPLY" a line.
  QString Heard() {
    Exchanges += QString::fromLatin1(Sim.readAllStandardError());
    return Exchanges;
  }

  const QString LinkPath;  // the path a user points the program at

 private:
  TTestBoundProcess Sim;
  QString Exchanges;
};

#ifdef KELVARO_EXAMPLES
// A program of examples/.
inline QString Example(const QString& name) { return QStringLiteral(KELVARO_EXAMPLES "/") + name; }
#endif

#ifdef KELVARO_PROGRAM
// The window program as a user starts it, headless, on the simulated brick's tower: true once it
// runs and its start-up link test was heard, so that the program's start is behind it.
inline bool StartWindowOnBrick(TTestBoundProcess& window, const QTemporaryDir& folder, TRcxSimProcess& sim) {
  QProcessEnvironment environment = ProgramEnvironment(folder);
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  window.setProcessEnvironment(environment);
  return window.Launch(KELVARO_PROGRAM, {"--tower", sim.LinkPath}) &&
         QTest::qWaitFor([&sim] { return sim.Heard().contains(" -> "); }, 10000);
}
#endif

inline QString WriteFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
  QFile file(folder.filePath(name));
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return file.fileName();
}
