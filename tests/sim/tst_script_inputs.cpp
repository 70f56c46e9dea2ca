// Inputs moved from a script through the real programs: kelvaro-rcxsim and kelvaro-brick started
// with --input N=RAW read those raw values, a line "input N RAW" on their standard input changes one
// while they serve, a line they do not understand is said so and changes nothing, and the real
// kelvaro-cli polls the readings.
#include <QTest>

#include "tests/support/program_process.h"
#include "tests/support/served_brick.h"

class TstScriptInputs : public QObject {
  Q_OBJECT

  QTemporaryDir Folder;

  QString Raw(const QString& tower, int input) {
    const TRun poll = RunCli(Folder, {"--tower", tower, "poll", "SENRAW", QString::number(input - 1)});
    return poll.Exit == 0 ? poll.Out.trimmed() : "failed: " + poll.Err;
  }

 private slots:
  void inputsFollowTheScript_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("kelvaro-rcxsim") << QString(KELVARO_RCXSIM);
    QTest::newRow("kelvaro-brick") << QString(KELVARO_BRICK);
  }
  void inputsFollowTheScript() {
    QFETCH(QString, program);
    TServedBrick brick(program, Folder, "tower", {"--input", "2=300", "--input", "3=20", "--verbose"});
    QVERIFY(brick.Ready());
    QCOMPARE(Raw(brick.LinkPath, 1), QString("1023"));
    QCOMPARE(Raw(brick.LinkPath, 2), QString("300"));
    QCOMPARE(Raw(brick.LinkPath, 3), QString("20"));
    brick.Say("input 2 700\n");
    QTRY_COMPARE_WITH_TIMEOUT(Raw(brick.LinkPath, 2), QString("700"), 5000);
    brick.Say("input 1 0\ninput 4 5\ninput 3 2000\n");
    QTRY_COMPARE_WITH_TIMEOUT(Raw(brick.LinkPath, 1), QString("0"), 5000);
    QCOMPARE(Raw(brick.LinkPath, 3), QString("20"));
    QTRY_COMPARE_WITH_TIMEOUT(brick.Heard().count("not understood"), 2, 5000);
    // A script's last line without its line end still counts; the end of the script stops nothing.
    brick.Say("input 2 444");
    brick.EndInput();
    QTRY_COMPARE_WITH_TIMEOUT(Raw(brick.LinkPath, 2), QString("444"), 5000);
    QVERIFY(brick.Stop());
  }

  void badSettingsAndTheHelp_data() { inputsFollowTheScript_data(); }
  void badSettingsAndTheHelp() {
    QFETCH(QString, program);
    for (const char* bad : {"4=10", "1=1024", "1", "x=3"}) {
      const TRun run = RunProgram(program, {"--input", bad}, ProgramEnvironment(Folder));
      QCOMPARE(run.Exit, 2);
      QVERIFY2(run.Err.contains(QString("--input %1: it takes N=RAW, N 1 to 3, RAW 0 to 1023").arg(bad)),
               qPrintable(run.Err));
    }
    const TRun alone = RunProgram(program, {"--input"}, ProgramEnvironment(Folder));
    QCOMPARE(alone.Exit, 2);
    QVERIFY2(alone.Err.contains("--input needs N=RAW"), qPrintable(alone.Err));
    const TRun unknown = RunProgram(program, {"--inputs", "1=3"}, ProgramEnvironment(Folder));
    QCOMPARE(unknown.Exit, 2);
    QVERIFY2(unknown.Err.contains("unknown option --inputs"), qPrintable(unknown.Err));
    const TRun help = RunProgram(program, {"--help"}, ProgramEnvironment(Folder));
    QCOMPARE(help.Exit, 0);
    QVERIFY(help.Out.contains("--input N=RAW"));
    QVERIFY(help.Out.contains("\"input N RAW\" on standard input"));
  }
};

QTEST_GUILESS_MAIN(TstScriptInputs)
#include "tst_script_inputs.moc"
