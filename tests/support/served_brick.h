#pragma once
// kelvaro-rcxsim or kelvaro-brick as a user starts them, behind FOLDER/NAME, with every change of
// an output on their standard output (--outputs), until the test stops them.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

class TServedBrick {
 public:
  TServedBrick(const QString& program, const QTemporaryDir& folder, const QString& name,
               const QStringList& options = {})
      : LinkPath(folder.filePath(name)) {
    Process.start(program, QStringList{"--link", LinkPath, "--outputs"} + options);
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(LinkPath) && clock.elapsed() < 10000) QTest::qWait(10);
  }
  ~TServedBrick() { Stop(); }
  bool Ready() const { return QFileInfo::exists(LinkPath); }
  // Stops the program as Ctrl-C would; true when it ended by itself and removed its link.
  bool Stop() {
    if (Process.state() == QProcess::NotRunning) return Stopped;
    Process.terminate();
    Stopped = Process.waitForFinished(5000) && Process.exitCode() == 0 && !QFileInfo::exists(LinkPath);
    if (!Stopped) {
      Process.kill();
      Process.waitForFinished();
    }
    return Stopped;
  }
  // Text for its standard input ("input 1 300\n").
  void Say(const QByteArray& text) {
    Process.write(text);
    Process.waitForBytesWritten(5000);
  }
  // Closes its standard input, as the end of a script does.
  void EndInput() { Process.closeWriteChannel(); }
  // Every exchange heard so far (with --verbose), one "REQUEST -> REPLY" a line.
  QString Heard() {
    Exchanges += QString::fromLatin1(Process.readAllStandardError());
    return Exchanges;
  }
  // The changes of the outputs so far, without their times: "output A on forward 7".
  QStringList Outputs() {
    Said += QString::fromLatin1(Process.readAllStandardOutput());
    QStringList changes;
    for (const QString& line : Said.split('\n'))
      if (line.startsWith("output ")) changes << line.section(" at ", 0, 0);
    return changes;
  }

  const QString LinkPath;

 private:
  QProcess Process;
  QString Said;
  QString Exchanges;
  bool Stopped = false;
};
