// kelvaro-cli in the habits of the command line, the real binary against the simulated brick: a
// help of its own for every command and the version, for kelvaro-rcxsim too; "-" for standard
// input; a relative tower path; a silent tower or brick told in one line with its reason; a brick
// without firmware told so by every command; the same value names for poll and watch; a motor
// status decoded.
#include <QTest>

#include "sim/pty_brick.h"
#include "tests/support/program_process.h"

namespace {

const char* const kCommands[] = {"check", "send", "poll", "setvar", "alive", "battery",
                                 "datalog", "watch", "ports", "firmware"};

// kelvaro-cli with this standard input, in this folder.
TRun RunWith(const QTemporaryDir& folder, const QStringList& arguments, const QByteArray& input,
             const QString& workingFolder = {}, const QProcessEnvironment* environment = nullptr) {
  return RunCli(folder, arguments, environment, input, workingFolder);
}

}  // namespace

class TstCliHabits : public QObject {
  Q_OBJECT

 private slots:
  void everyCommandHasAHelpOfItsOwn() {
    QTemporaryDir folder;
    QStringList helps;
    for (const char* command : kCommands) {
      const TRun run = RunCli(folder, {command, "--help"});
      QCOMPARE(run.Exit, 0);
      QCOMPARE(run.Err, QString());
      QVERIFY2(run.Out.startsWith(QString("usage: kelvaro-cli [--tower DEVICE] ") + command), qPrintable(run.Out));
      QVERIFY2(!helps.contains(run.Out), command);
      helps << run.Out;
    }
    QCOMPARE(RunCli(folder, {"--help", "poll"}).Out, helps[2]);
    const TRun version = RunCli(folder, {"--version"});
    QCOMPARE(version.Exit, 0);
    QVERIFY2(QRegularExpression("^kelvaro-cli \\d+\\.\\d+\\n$").match(version.Out).hasMatch(), qPrintable(version.Out));
  }

  void theSimulatedBrickHasItsHelpAndVersion() {
    for (const char* option : {"--help", "--version"}) {
      QProcess sim;
      sim.start(KELVARO_RCXSIM, {option});
      QVERIFY(sim.waitForFinished(10000));
      QCOMPARE(sim.exitCode(), 0);
      QVERIFY2(sim.readAllStandardOutput().startsWith(option == QString("--help") ? "usage: kelvaro-rcxsim"
                                                                                  : "kelvaro-rcxsim "),
               option);
    }
  }

  // "-" is the standard input for check and send, named <stdin> in what is said of it.
  void standardInputForCheckAndSend() {
    QTemporaryDir folder;
    const TRun wrong = RunWith(folder, {"check", "-"}, "SetFwd(Motor_a)\r\nOn(Motor_q)\r\n");
    QCOMPARE(wrong.Exit, 1);
    QCOMPARE(wrong.Err, QString("<stdin>:2:4: Error 22 unknown motor/output identifier\n"
                                "<stdin>:2:4: note: On: the outputs take a name of Motors or Outputs (values 0..14); "
                                "Motor_q is no such name and no user string; Motor_a?\n"));
    const TRun right = RunWith(folder, {"check", "-"}, "SetFwd(Motor_a)\nOn(Motor_a)\n");
    QCOMPARE(right.Exit, 0);
    QCOMPARE(right.Out, QString("<stdin>: 2 statements checked\n"));

    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    const TRun send = RunWith(folder, {"--tower", sim.LinkPath, "send", "--quiet", "-"}, "SetVar(4,CON,321)\r\n");
    QCOMPARE(send.Err, QString());
    QCOMPARE(send.Exit, 0);
    QCOMPARE(RunCli(folder, {"--tower", sim.LinkPath, "poll", "VAR", "4"}).Out, QString("321\n"));
  }

  // --tower t1/rcx, --tower=t1/rcx and KELVARO_TOWER=t1/rcx name the device from the current folder.
  void aRelativeTowerPathIsTakenFromTheCurrentFolder() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    QVERIFY(QDir(folder.path()).mkdir("t1"));
    QVERIFY(QFile::link(sim.LinkPath, folder.filePath("t1/rcx")));
    const TRun alive = RunWith(folder, {"--tower", "t1/rcx", "alive"}, {}, folder.path());
    QCOMPARE(alive.Exit, 0);
    QCOMPARE(alive.Out, "RCX-Activated on port 1 (" + folder.filePath("t1/rcx") + ")\n");
    QCOMPARE(RunWith(folder, {"--tower=t1/rcx", "poll", "0", "0"}, {}, folder.path()).Exit, 0);
    QProcessEnvironment environment = ProgramEnvironment(folder);
    environment.insert("KELVARO_TOWER", "t1/rcx");
    QCOMPARE(RunWith(folder, {"battery"}, {}, folder.path(), &environment).Exit, 0);
    const TRun elsewhere = RunWith(folder, {"--tower", "t1/rcx", "poll", "0", "0"}, {}, folder.filePath("t1"));
    QCOMPARE(elsewhere.Exit, 3);
    QCOMPARE(elsewhere.Err, "kelvaro-cli: Port Com not ready: " + folder.filePath("t1/t1/rcx") + ": no such device.\n");
  }

  // A tower that does not echo and a brick that does not answer are told apart, each in one line.
  void aSilentTowerOrBrickIsToldInOneLine_data() {
    QTest::addColumn<bool>("noTower");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no tower")
        << true << "kelvaro-cli: No echo from the tower on {DEV}: is the tower connected and switched on?\n";
    QTest::newRow("no brick")
        << false << "kelvaro-cli: The RCX did not answer on {DEV}: is it switched on and in front of the tower?\n";
  }
  void aSilentTowerOrBrickIsToldInOneLine() {
    QFETCH(bool, noTower);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    TPtyBrick brick;
    QVERIFY2(brick.Start(), brick.ErrorText().c_str());
    brick.WithBrick([noTower](TSimBrick& b) {
      b.Faults.NoTower = noTower;
      b.Faults.DropReplies = -1;
      return 0;
    });
    const QString device = QString::fromStdString(brick.SlavePath());
    for (const QStringList& command :
         {QStringList{"poll", "0", "1"}, QStringList{"setvar", "1", "2"}, QStringList{"alive"}}) {
      const TRun run = RunCli(folder, QStringList{"--tower", device} + command);
      QCOMPARE(run.Exit, 3);
      QCOMPARE(run.Err, QString(reason).replace("{DEV}", device));
    }
  }

  // The ROM answers the Alive alone: poll and battery say what to do, as send does.
  void aBrickWithoutFirmwareIsToldByEveryCommand() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder, {"--no-firmware"});
    QVERIFY(sim.Ready());
    for (const QStringList& command :
         {QStringList{"poll", "0", "1"}, QStringList{"battery"}, QStringList{"setvar", "1", "5"}}) {
      const TRun run = RunCli(folder, QStringList{"--tower", sim.LinkPath} + command);
      QCOMPARE(run.Exit, 4);
      QVERIFY2(run.Err.startsWith("kelvaro-cli: The RCX answers, but it has no firmware"), qPrintable(run.Err));
      QCOMPARE(run.Err.count('\n'), 1);
      QVERIFY2(!run.Err.contains("switched on"), qPrintable(run.Err));
    }
  }

  // Whatever name poll takes for a value, watch takes too.
  void pollAndWatchTakeTheSameNames_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("value");  // what poll prints, the watch's CSV value; "": any
    QTest::newRow("number") << "0" << "3" << "77";
    QTest::newRow("panel item") << "0-Variable" << "3" << "77";
    QTest::newRow("item name, other case") << "variable" << "3" << "77";
    QTest::newRow("brick name") << "VAR" << "3" << "77";
    QTest::newRow("brick name, other case") << "motsta" << "Motor_b" << "7";
    QTest::newRow("item with a space") << "Motor status" << "1" << "7";
    QTest::newRow("sensor by item") << "SENRAW" << "sensor_1" << "";
  }
  void pollAndWatchTakeTheSameNames() {
    QFETCH(QString, source);
    QFETCH(QString, number);
    QFETCH(QString, value);
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    QCOMPARE(RunCli(folder, {"--tower", sim.LinkPath, "setvar", "3", "77"}).Exit, 0);
    const TRun poll = RunCli(folder, {"--tower", sim.LinkPath, "poll", source, number});
    QCOMPARE(poll.Exit, 0);
    QVERIFY2(poll.Out.startsWith(value), qPrintable(poll.Out));
    const TRun watch = RunCli(folder, {"--tower", sim.LinkPath, "watch", source + ":" + number, "--duration", "0.5"});
    QCOMPARE(watch.Err, QString());
    QCOMPARE(watch.Exit, 0);
    const QStringList lines = watch.Out.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2, qPrintable(watch.Out));
    QVERIFY2(lines[1].endsWith("," + value) || value.isEmpty(), qPrintable(lines[1]));
  }

  // Power 0 to 7 in the low bits, 0x08 reverse, 0x40 off (brake), 0x80 on, neither: float.
  void pollDecodesAMotorStatus() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    const QStringList tower{"--tower", sim.LinkPath};
    QCOMPARE(RunCli(folder, tower + QStringList{"poll", "MOTSTA", "Motor_a"}).Out,
             QString("7 (float, forward, power 7)\n"));
    const QString program =
        WriteFile(folder, "p.klx", "SetRwd(Motor_a)\r\nSetPower(Motor_a,CON,3)\r\nOn(Motor_a)\r\nOff(Motor_b)\r\n");
    QCOMPARE(RunCli(folder, tower + QStringList{"send", "--quiet", program}).Exit, 0);
    QCOMPARE(RunCli(folder, tower + QStringList{"poll", "3", "0"}).Out, QString("139 (on, reverse, power 3)\n"));
    QCOMPARE(RunCli(folder, tower + QStringList{"poll", "3", "1"}).Out,
             QString("71 (off (brake), forward, power 7)\n"));
  }
};

QTEST_GUILESS_MAIN(TstCliHabits)
#include "tst_cli_habits.moc"
