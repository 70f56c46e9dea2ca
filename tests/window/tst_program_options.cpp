// The window program's command line, through the real binary: --help and --version answer and
// exit without a display, a bad command line gets one line and exit code 2, and `kelvaro FILE`
// opens that file, as its window's caption on an X display of the test's own shows.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "tests/support/desktop_session.h"
#include "tests/support/program_process.h"

namespace {

// The program with neither a display nor a platform named: only an answer before the window
// system is reached can come back.
TRun RunWithoutDisplay(const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  return RunProgram(KELVARO_PROGRAM, arguments, environment, {}, {}, 20000);
}

// The names of the X display's windows.
QString WindowNames() {
  QProcess tree;
  tree.start(QStandardPaths::findExecutable("xwininfo"), {"-root", "-tree"});
  tree.waitForFinished(5000);
  return QString::fromLocal8Bit(tree.readAllStandardOutput());
}

}  // namespace

class TstProgramOptions : public QObject {
  Q_OBJECT

 private slots:
  void answersWithoutAWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // a pattern
    QTest::addColumn<QString>("err");  // a pattern
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "^kelvaro \\d+\\.\\d+\\n$" << "^$";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "^usage: kelvaro \\[--tower DEVICE\\] \\[FILE\\]\\n"
                            << "^$";
    QTest::newRow("-h after a file") << QStringList{"robot.klx", "-h"} << 0 << "\\n  FILE  .*\\n  --tower DEVICE  "
                                     << "^$";
    QTest::newRow("unknown option") << QStringList{"--verbose"} << 2 << "^$"
                                    << "^kelvaro: unknown option --verbose \\(kelvaro --help lists the options\\)\\n$";
    QTest::newRow("two files") << QStringList{"a.klx", "b.klx"} << 2 << "^$"
                               << "^kelvaro: one program file at a time[^\\n]*\\n$";
    QTest::newRow("--tower without its device") << QStringList{"--tower"} << 2 << "^$"
                                                << "^kelvaro: --tower needs a DEVICE[^\\n]*\\n$";
  }
  void answersWithoutAWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const TRun answer = RunWithoutDisplay(arguments);
    QCOMPARE(answer.Exit, exitCode);
    QVERIFY2(QRegularExpression(out, QRegularExpression::DotMatchesEverythingOption).match(answer.Out).hasMatch(),
             qPrintable(answer.Out));
    QVERIFY2(QRegularExpression(err).match(answer.Err).hasMatch(), qPrintable(answer.Err));
  }

  void helpListsEveryOption() {
    const TRun answer = RunWithoutDisplay({"--help"});
    for (const char* option : {"FILE", "--tower DEVICE", "--tower=DEVICE", "--version", "--help", "KELVARO_TOWER"})
      QVERIFY2(answer.Out.contains(option), option);
  }

  // A relative name is the current folder's, as in every other program.
  void opensTheFileNamedAtStartUp() {
    TDesktopSession desktop;
    if (!desktop.StartX("800x600x24", false)) QSKIP(qPrintable(desktop.Reason()));
    if (QStandardPaths::findExecutable("xwininfo").isEmpty()) QSKIP("xwininfo is not installed");
    QTemporaryDir folder;
    const QString program = WriteFile(folder, "robot.klx", "On(Motor_a)\r\n");
    WriteFile(folder, "robot.KLN", "#define(speed,3)\r\n");
    QProcessEnvironment environment = ProgramEnvironment(folder);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("KELVARO_TOWER", folder.filePath("no-tower"));  // no serial port is touched
    TTestBoundProcess window;
    window.setProcessEnvironment(environment);
    window.setWorkingDirectory(folder.path());
    QVERIFY(window.Launch(KELVARO_PROGRAM, {"robot.klx"}));
    const QString caption = "\"Kelvaro Version 2.0 # " + program + "\"";
    QTRY_VERIFY2_WITH_TIMEOUT(WindowNames().contains(caption), qPrintable(WindowNames()), 15000);
    QCOMPARE(window.state(), QProcess::Running);
  }
};

QTEST_GUILESS_MAIN(TstProgramOptions)
#include "tst_program_options.moc"
