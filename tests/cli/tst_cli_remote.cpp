// kelvaro-cli do, memory and message as a user runs them against kelvaro-rcxsim: what the brick
// hears (one Alive, then the statements alone), errors told before the tower is tried, standard
// input carried out line by line, and the memory table's sizes against what a send stored.
#include <QRegularExpression>
#include <QTest>

#include "tests/support/program_process.h"

namespace {

// The requests heard, without their replies and with the toggle bit of their opcode cleared:
// "10", "21 81".
QStringList Requests(TRcxSimProcess& sim) {
  QStringList requests;
  for (const QString& line : sim.Heard().split('\n', Qt::SkipEmptyParts)) {
    QString request = line.section(" -> ", 0, 0).trimmed();
    const int opcode = request.left(2).toInt(nullptr, 16) & ~0x08;
    requests << QStringLiteral("%1").arg(opcode, 2, 16, QChar(u'0')).toUpper() + request.mid(2);
  }
  return requests;
}

}  // namespace

class TestCliRemote : public QObject {
  Q_OBJECT

 private slots:
  void doSendsOneAliveThenTheStatements() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    const TRun run = RunCli(folder, {"--tower", sim.LinkPath, "do", "SetPower(Motor_a,CON,3)", "On(Motor_a)"});
    QVERIFY2(run.Exit == 0, qPrintable(run.Err));
    QVERIFY(run.Out.isEmpty());
    QTRY_COMPARE(Requests(sim), QStringList({"10", "13 01 02 03", "21 81"}));
  }

  void doTellsAnErrorBeforeTheTowerIsTried_data() {
    QTest::addColumn<QString>("statements");
    QTest::addColumn<QString>("told");
    QTest::newRow("unknown motor") << "On(Motor_x)" << "<statements>:1:4: Error 22";
    // The check selects the name with the blank before it, as it does in the editor.
    QTest::newRow("unknown command") << "Off(Motor_a) Of(Motor_b)" << "<statements>:1:13: Error 3 Unknown command";
  }
  void doTellsAnErrorBeforeTheTowerIsTried() {
    QFETCH(QString, statements);
    QFETCH(QString, told);
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    const TRun run = RunCli(folder, {"--tower", sim.LinkPath, "do", statements});
    QCOMPARE(run.Exit, 1);
    QVERIFY2(run.Err.startsWith(told), qPrintable(run.Err));
    QTest::qWait(100);
    QVERIFY(Requests(sim).isEmpty());
  }

  void doReadsStandardInputLineByLine() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    const TRun run = RunCli(folder, {"--tower", sim.LinkPath, "do", "-"}, nullptr,
                            "PlaySystemSound(beep_sound)\nFoo()\n\nOff(Motor_c)\n");
    QCOMPARE(run.Exit, 1);
    QVERIFY2(run.Err.contains("<stdin>:2:1: Error 3 Unknown command"), qPrintable(run.Err));
    QTRY_COMPARE(Requests(sim), QStringList({"10", "51 01", "21 44"}));
  }

  // An indented line: the column of its error counts from the line as it was typed.
  void doTellsTheColumnOfAnIndentedLine() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    const TRun run = RunCli(folder, {"--tower", sim.LinkPath, "do", "-"}, nullptr, "   Off(Motor_q)\n  On(Motor_a)\n");
    QCOMPARE(run.Exit, 1);
    QVERIFY2(run.Err.contains("<stdin>:1:8: Error 22"), qPrintable(run.Err));
    QTRY_COMPARE(Requests(sim), QStringList({"10", "21 81"}));
  }

  // A person at a terminal: each line reaches the brick as soon as it is typed, before the next.
  void doCarriesOutEachLineWhenItIsRead() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    TTestBoundProcess cli;
    cli.setProcessEnvironment(ProgramEnvironment(folder));
    QVERIFY(cli.Launch(KELVARO_CLI, {"--tower", sim.LinkPath, "do", "-"}));
    cli.write("On(Motor_a)\n");
    QTRY_COMPARE(Requests(sim), QStringList({"10", "21 81"}));
    cli.write("Off(Motor_a)\n");
    QTRY_COMPARE(Requests(sim), QStringList({"10", "21 81", "21 41"}));
    QCOMPARE(cli.state(), QProcess::Running);
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(10000));
    QCOMPARE(cli.exitCode(), 0);
  }

  // A brick whose batteries were out answers the Alive from its ROM: do and memory say how to
  // mend it and exit 4 (the RCX refused), as the other commands do, rather than to switch it on.
  void withoutFirmwareTheAdviceIsTold_data() {
    QTest::addColumn<QStringList>("command");
    QTest::newRow("do") << QStringList({"do", "On(Motor_a)"});
    QTest::newRow("do -") << QStringList({"do", "-"});
    QTest::newRow("memory") << QStringList({"memory"});
  }
  void withoutFirmwareTheAdviceIsTold() {
    QFETCH(QStringList, command);
    QTemporaryDir folder;
    TRcxSimProcess sim(folder, {"--no-firmware"});
    const TRun run = RunCli(folder, QStringList{"--tower", sim.LinkPath} + command, nullptr, "On(Motor_a)\n");
    QVERIFY2(run.Err.contains("no firmware") && run.Err.contains("kelvaro-cli firmware FILE"), qPrintable(run.Err));
    QVERIFY2(!run.Err.contains("switched on"), qPrintable(run.Err));
    QCOMPARE(run.Exit, 4);
  }

  void memoryShowsWhatASendStored() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    const QString program = WriteFile(folder, "p.klx",
                                      "SelectPrgm(Slot_3)\r\nBeginOfTask(Task_2)\r\nPlaySystemSound(beep_sound)\r\n"
                                      "On(Motor_a)\r\nEndoftask()\r\n");
    const TRun send = RunCli(folder, {"--tower", sim.LinkPath, "send", "--quiet", program});
    QVERIFY2(send.Exit == 0, qPrintable(send.Err));
    // The task's length as the download announced it: 25 00 NL NH LL LH.
    const QRegularExpression start("^25 00 02 00 ([0-9A-F]{2}) 00", QRegularExpression::MultilineOption);
    QTRY_VERIFY(start.match(sim.Heard()).hasMatch());
    const QRegularExpressionMatch announced = start.match(sim.Heard());
    const int length = announced.captured(1).toInt(nullptr, 16);
    const TRun memory = RunCli(folder, {"--tower", sim.LinkPath, "memory"});
    QVERIFY2(memory.Exit == 0, qPrintable(memory.Err));
    const QStringList rows = memory.Out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 9);
    QVERIFY2(rows[3].startsWith("Slot 3") && rows[3].endsWith(QStringLiteral("task 2 (%1 bytes)").arg(length)),
             qPrintable(memory.Out));
    QVERIFY(rows[1].endsWith("empty"));
    const int total = rows[8].section(' ', 1, -1, QString::SectionSkipEmpty).section(' ', 0, 0).toInt();
    const int free = rows[7].section(' ', 1, -1, QString::SectionSkipEmpty).section(' ', 0, 0).toInt();
    QCOMPARE(total - free, length);
    QTRY_VERIFY(Requests(sim).endsWith("20"));
  }

  void messageGoesOutAsAnotherBricksWould_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("exit");
    QTest::newRow("in range") << "200" << 0;
    QTest::newRow("zero") << "0" << 2;
    QTest::newRow("above a byte") << "256" << 2;
    QTest::newRow("no number") << "ten" << 2;
  }
  void messageGoesOutAsAnotherBricksWould() {
    QFETCH(QString, message);
    QFETCH(int, exit);
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    const TRun run = RunCli(folder, {"--tower", sim.LinkPath, "message", message});
    QCOMPARE(run.Exit, exit);
    if (exit != 0) {
      QVERIFY2(run.Err.contains("1 to 255"), qPrintable(run.Err));
      return;
    }
    QTRY_COMPARE(Requests(sim), QStringList({"10", "F7 C8"}));
    const TRun poll = RunCli(folder, {"--tower", sim.LinkPath, "poll", "PBMESS", "0"});
    QCOMPARE(poll.Out.trimmed(), message);
  }

  void helpNamesTheNewCommands() {
    QTemporaryDir folder;
    const TRun help = RunCli(folder, {"--help"});
    for (const char* command : {"do STATEMENTS", "memory", "message N"}) QVERIFY2(help.Out.contains(command), command);
  }
};

QTEST_MAIN(TestCliRemote)
#include "tst_cli_remote.moc"
