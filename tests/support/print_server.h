#pragma once
// A print scheduler of the test's own: its configuration, spool, logs and socket in one private
// folder, the system's filters, and one backend of its own that copies each job into the folder's
// "out". It ends with the test however the test ends, its folder with it.

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/child_processes.h"

inline QString Run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(10000)) return "<" + program + " did not finish>";
  if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAll());
}

inline bool WriteText(const QString& path, const QString& text) {
  QFile file(path);
  const QByteArray bytes = text.toUtf8();
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class TPrintServer {
 public:
  QTemporaryDir Root;
  QString Socket() const { return Root.filePath("cups.sock"); }
  QString Out() const { return Root.filePath("out"); }
  QString Failure;  // why the scheduler could not start

  bool Start() {
    if (!Root.isValid() || !Configure()) return Fail("its folder could not be set up");
    Scheduler.setProcessChannelMode(QProcess::MergedChannels);
    if (!Scheduler.Launch("cupsd", {"-f", "-c", Root.filePath("cupsd.conf"), "-s", Root.filePath("cups-files.conf")}))
      return Fail("cupsd did not start");
    qputenv("CUPS_SERVER", Socket().toUtf8());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      if (Scheduler.state() != QProcess::Running) return Fail("cupsd ended: " + QString::fromUtf8(Scheduler.readAll()));
      if (Run("lpstat", {"-r"}).contains("is running")) return true;
      QTest::qWait(50);
    }
    return Fail("cupsd did not answer");
  }

  // The scheduler ends with its filters and backends, and with the test if the test dies.
  ~TPrintServer() { Scheduler.Stop(); }

 private:
  bool Fail(const QString& why) {
    Failure = why;
    return false;
  }

  bool Configure() {
    QDir root(Root.path());
    for (const char* folder : {"bin", "bin/backend", "spool", "cache", "state", "log", "out", "ssl"})
      if (!root.mkpath(folder)) return false;
    // Filters run as the scheduler's own user and keep their scratch files here.
    if (!root.mkdir("tmp") || chmod(QFile::encodeName(Root.filePath("tmp")).constData(), 01777) != 0) return false;
    for (const char* part : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"})
      QFile::link(QString("/usr/lib/cups/") + part, Root.filePath(QString("bin/") + part));
    const QString backend = Root.filePath("bin/backend/pdffile");
    return WriteText(Root.filePath("cupsd.conf"),
                     QString("Listen %1\nBrowsing No\nWebInterface No\nPreserveJobFiles Yes\n"
                             "LogLevel info\nErrorPolicy abort-job\n<Location />\n"
                             "  Order allow,deny\n  Allow all\n</Location>\n"
                             // Queues are set up by whoever runs the test.
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                             "    Allow all\n  </Limit>\n</Policy>\n")
                         .arg(Socket())) &&
           WriteText(
               Root.filePath("cups-files.conf"),
               QString("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                       "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                       "Printcap %1/printcap\nServerKeychain %1/ssl\nServerBin %1/bin\nDataDir /usr/share/cups\n"
                       "FileDevice No\n")
                   .arg(Root.path())) &&
           WriteText(backend,
                     "#!/bin/sh\n"
                     "# Copies each job, as it came, into the folder of its device address.\n"
                     "[ $# -eq 0 ] && { echo 'file pdffile \"Unknown\" \"Copy jobs to a folder\"'; exit 0; }\n"
                     "out=\"${DEVICE_URI#pdffile:}/job-$1.pdf\"\n"
                     "{ if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi; } > \"$out.tmp\" && mv \"$out.tmp\" \"$out\" "
                     "|| exit 1\n") &&
           QFile::setPermissions(backend, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  TTestBoundProcess Scheduler{true, Root.path()};
};
