// Both programs started as a shell starts them under a file-size limit (ulimit -f), with the
// limit's signal at its default: neither is ended by it. kelvaro-cli says that its output was cut
// off; the window program ignores the signal from its start, so that its Save reports the limit.
// kelvaro-cli's standard input obeys the program's own size limit.
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/support/program_process.h"

namespace {

// The signals a running process ignores, from its status in /proc.
bool IgnoresSignal(qint64 pid, int signal) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  const QRegularExpressionMatch line =
      QRegularExpression("^SigIgn:\\s*([0-9a-f]+)$", QRegularExpression::MultilineOption).match(status.readAll());
  return line.hasMatch() && (line.captured(1).toULongLong(nullptr, 16) >> (signal - 1)) & 1;
}

// The child starts as a shell's child does: the signal at its default, the limit set.
void StartUnderLimit(TTestBoundProcess& process, rlim_t bytes) {
  process.AlsoInChild([bytes] {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
}

}  // namespace

class TstFileSizeLimit : public QObject {
  Q_OBJECT

 private slots:
  void commandLineOutputCutOffIsSaid() {
    QTemporaryDir folder;
    const QString program = WriteFile(folder, "p.klx", "On(Motor_a)\r\n");
    TTestBoundProcess cli;
    cli.setProcessEnvironment(ProgramEnvironment(folder));
    cli.setStandardOutputFile(folder.filePath("out"));
    StartUnderLimit(cli, 10);
    QVERIFY(cli.Launch(KELVARO_CLI, {"check", program}));
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 2);
    QCOMPARE(QString::fromLocal8Bit(cli.readAllStandardError()),
             QString("kelvaro-cli: standard output could not be written in full (File too large)\n"));
  }

  // Standard input is held to the limit a file is, and one that cannot be read is said so; each
  // in one line with exit code 2, never as an empty program.
  void checkOfStandardInputThatCannotBeRead_data() {
    QTest::addColumn<QString>("input");  // a path for standard input, or empty for none at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("endless") << "/dev/zero" << "It is larger than 64 MB, far more than any program; it is not read.";
    QTest::newRow("a folder") << "/" << "It is a folder, not a program.";
    QTest::newRow("closed") << "" << "It is closed.";
    QTest::newRow("a line too long") << "line"
                                     << "Line 1 is 40000 characters long, more than the 32768 a line may have in the "
                                        "editor; the file is not opened.";
    QTest::newRow("growing past the limit")
        << "growing"
        << "It holds 60000000 bytes, and with the CR LF line breaks of a program file it would grow to "
           "67500000 bytes, more than the 64 MB the program reads. It is not opened, and was left as it was.";
  }
  void checkOfStandardInputThatCannotBeRead() {
    QFETCH(QString, input);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    // The bytes that Open refuses as a file, as another program writes them.
    if (input == "line") input = WriteFile(folder, "line.klx", QByteArray(40000, '\0'));
    if (input == "growing") input = WriteFile(folder, "growing.klx", QByteArray("Wait(1)\n").repeated(7500000));
    TTestBoundProcess cli;
    cli.setProcessEnvironment(ProgramEnvironment(folder));
    if (input.isEmpty())
      cli.AlsoInChild([] { ::close(STDIN_FILENO); });
    else
      cli.setStandardInputFile(input);
    QVERIFY(cli.Launch(KELVARO_CLI, {"check", "-"}));
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 2);
    QCOMPARE(QString::fromLocal8Bit(cli.readAllStandardError()),
             "kelvaro-cli: Cannot read the standard input: " + reason + "\n");
  }

  void theWindowProgramIgnoresTheLimitsSignal() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    TTestBoundProcess window;
    StartUnderLimit(window, 1 << 20);
    QVERIFY(StartWindowOnBrick(window, folder, sim));
    QVERIFY(IgnoresSignal(window.processId(), SIGXFSZ));
  }
};

QTEST_GUILESS_MAIN(TstFileSizeLimit)
#include "tst_file_size_limit.moc"
