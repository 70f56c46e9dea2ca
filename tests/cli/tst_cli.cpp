// The real kelvaro-cli against the real kelvaro-rcxsim, through the path of its --link symlink:
// check as Open and "Chec&k" do without touching a file, send with the program then running on
// the brick, poll and setvar, a brick that stops answering mid-send, the tower from the option,
// the environment and the stored choice, the ports list, --help, and every exit code.
#include <QTest>
#include <optional>

#include "tower/rcx_frame.h"
#include "tower/tower_choice.h"
#include "sim/pty_brick.h"
#include "sim/synthetic_firmware.h"
#include "tests/support/program_process.h"

namespace {

// Runs the command-line program as a separate process and compares its exit code, standard output
// and standard error. A case makes its own temporary folder, writes the files it needs and, where
// a brick is called for, starts the simulator process or a TPtyBrick whose faults it can set; the
// device path then goes in through --tower. Expected texts in the tables hold {DIR} and {SIM},
// which Expand fills in once folder and link exist. The exit codes seen here are 0 for success, 1
// for an error in the program, 2 for bad usage or an unusable file, 3 for no contact with tower or
// brick and 4 for a refused send.
constexpr uint8_t kVersions = 0x15;  // asked by a send after the Alive, before the program

// Takes the text by value because QString::replace changes it in place. Without a tower, {SIM}
// becomes empty, which suits the check rows, as they use {DIR} alone.
QString Expand(QString text, const QTemporaryDir& folder, const QString& tower = {}) {
  return text.replace("{DIR}", folder.path()).replace("{SIM}", tower);
}

// A file that cannot be opened gives a marker instead of empty bytes, so that a deleted file and
// an emptied one do not compare equal.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

}  // namespace

// Qt Test calls initTestCase before the other slots, and for a slot with a _data partner it runs
// the slot once per row. Config is the state the cases share; folders and bricks are local to a
// case and go away with it.
class TstCli : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The stored tower choice of this process goes to a folder of the test's own.
    QVERIFY(Config.isValid());
    // Has to happen before a case calls StoreTowerDevice, which runs in this process and not in
    // the command-line program. Without it, the tower test would write over the choice of the user
    // who runs the tests.
    qputenv("XDG_CONFIG_HOME", Config.filePath("config").toLocal8Bit());
  }

  // An error row expects two lines on standard error with the same FILE:LINE:COLUMN, the error
  // text first and the explanation as a note after it, and nothing on standard output.
  void check_data() {
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("userStrings");  // the .klN companion; empty: none
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("pass") << QByteArray("SetFwd(Motor_a)\r\nOn(Motor_a)\r\n") << QByteArray() << 0
                          << "{DIR}/p.klx: 2 statements checked\n" << "";
    // The program ends its line with \n and the user strings with \r\n, so both kinds of line
    // break are read. The count of 1 also fixes the singular "statement".
    QTest::newRow("user string used") << QByteArray("SetPower(Motor_a,CON,Fast)\n") << QByteArray("#define(Fast,7)\r\n")
                                      << 0 << "{DIR}/p.klx: 1 statement checked\n" << "";
    // On( takes three characters, so Motor_q begins in column 4.
    QTest::newRow("error with its line and column")
        << QByteArray("SetFwd(Motor_a)\r\nOn(Motor_q)\r\n") << QByteArray() << 1 << ""
        << "{DIR}/p.klx:2:4: Error 22 unknown motor/output identifier\n"
           "{DIR}/p.klx:2:4: note: On: the outputs take a name of Motors or Outputs (values 0..14); Motor_q is no such "
           "name and no user string; Motor_a?\n";
    // The error names the companion file and not the program. The eight characters of #define( put
    // the faulty text in column 9 of its second line.
    QTest::newRow("error in the user strings")
        << QByteArray("On(Motor_a)\r\n") << QByteArray("#define(Fast,1)\r\n#define(Slow x)\r\n") << 1 << ""
        << "{DIR}/p.klN:2:9: Error in string definition\n"
           "{DIR}/p.klN:2:9: note: a definition holds a name, one , and a value: #define(name,value)\n";
    // Four blanks, then SetPower( to column 13, Motor_a, to 21 and CON, to 25 leave the 9 in
    // column 26.
    QTest::newRow("indented: the column of the name, not of the blank")
        << QByteArray("BeginOfTask(Main)\r\n    SetPower(Motor_a,CON,9)\r\nEndoftask()\r\n") << QByteArray() << 1 << ""
        << "{DIR}/p.klx:2:26: Error 10 Illegal parameter\n"
           "{DIR}/p.klx:2:26: note: SetPower: the power, with source CON, takes 0 to 7; 9 is outside\n";
    QTest::newRow("a misspelt command")
        << QByteArray("  SetPwr(Motor_a,CON,3)\r\n") << QByteArray() << 1 << ""
        << "{DIR}/p.klx:1:3: Error 3 Unknown command\n{DIR}/p.klx:1:3: note: SetPwr: no such command; SetPower?\n";
    // The tab belongs to the name that is read, so the fault begins at the tab itself in column 1,
    // and the tab counts as one column.
    QTest::newRow("a tab before a statement")
        << QByteArray("On(Motor_a)\r\n\tOff(Motor_a)\r\n") << QByteArray() << 1 << ""
        << "{DIR}/p.klx:2:1: Error 3 Unknown command\n{DIR}/p.klx:2:1: note: a tab is not a blank in RCX Code: "
           "<tab>Off is read as the command's name; indent with blanks\n";
    // Off(Motor_a) fills 12 columns, so the blank that begins the unfinished statement is in
    // column 13.
    QTest::newRow("a blank after the last statement")
        << QByteArray("On(Motor_a)\r\nOff(Motor_a) \r\n") << QByteArray() << 1 << ""
        << "{DIR}/p.klx:2:13: Error 17 syntaxe error\n{DIR}/p.klx:2:13: note: a blank after the last statement begins "
           "a statement that never ends: remove the blanks after the last )\n";
    // The open comment swallows the Off on the third line; the place given is where the comment
    // opens, not where the text ends.
    QTest::newRow("a comment never closed")
        << QByteArray("On(Motor_a)\r\n{stop here\r\nOff(Motor_a)\r\n") << QByteArray() << 1 << ""
        << "{DIR}/p.klx:2:1: Error 17 syntaxe error\n"
           "{DIR}/p.klx:2:1: note: a comment opened with { is never closed: end it with }\n";
    // The selection may take in the blanks after the bracket, but the column is that of the name:
    // seven characters and two blanks put sensor_1 in column 10.
    QTest::newRow("a name of another list")
        << QByteArray("SetFwd(  sensor_1)\r\n") << QByteArray() << 1 << ""
        << "{DIR}/p.klx:1:10: Error 22 unknown motor/output identifier\n{DIR}/p.klx:1:10: note: SetFwd: the outputs "
           "take a name of Motors or Outputs (values 0..14); sensor_1 is a name of Inputs (0), not one of these\n";
  }
  void check() {
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, userStrings);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir folder;
    WriteFile(folder, "p.klx", program);
    // An empty column means that no companion is written, which is a different case from an empty
    // p.klN.
    if (!userStrings.isEmpty()) WriteFile(folder, "p.klN", userStrings);
    const TRun run = RunCli(folder, {"check", folder.filePath("p.klx")});
    QTEST(run.Exit, "exit");
    QCOMPARE(run.Out, Expand(out, folder));
    QCOMPARE(run.Err, Expand(err, folder));
  }

  // A program of the former version opens converted in the window; the check reads it the same
  // way and leaves every file as it was.
  void checkReadsTheFormerFormatAndChangesNoFile() {
    QTemporaryDir folder;
    // No #define gives speed a value; it is known through p.klV alone. The check can pass only if
    // the variable names of the former format are read in.
    const QString program = WriteFile(folder, "p.klx", "SetPower(Motor_a,CON,7)\r\nSetVar(speed,CON,3)\r\n");
    const QString comments = WriteFile(folder, "p.klC", "drives slowly\r\n");
    const QString variables = WriteFile(folder, "p.klV", "speed\r\n");
    // The bytes are taken before the run, so that a conversion written back to disk shows up as a
    // difference below.
    const QByteArray before[] = {FileBytes(program), FileBytes(comments), FileBytes(variables)};
    const TRun run = RunCli(folder, {"check", program});
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.Out, program + ": 2 statements checked\n");
    QCOMPARE(run.Exit, 0);
    QCOMPARE(FileBytes(program), before[0]);
    QCOMPARE(FileBytes(comments), before[1]);
    QCOMPARE(FileBytes(variables), before[2]);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 3);  // no user-string file made
  }

  void sendRunsTheProgramOnTheBrick() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    // StartTask stands outside the task, so it is carried out at once and sets the downloaded task
    // going. The task leaves 120 + 3 = 123 in variable 5, which the poll below looks for.
    const QString program = WriteFile(folder, "p.klx",
                                      "BeginOfTask(Main)\r\n  SetVar(5,CON,120)\r\n  SumVar(5,CON,3)\r\nEndoftask()\r\n"
                                      "StartTask(Main)\r\n");
    const TRun send = RunCli(folder, {"--tower", sim.LinkPath, "send", program});
    QCOMPARE(send.Exit, 0);
    // The five statements give five records, and the task is the one block. Progress goes to
    // standard error, which leaves standard output to results.
    QCOMPARE(send.Err, QString("kelvaro-cli: block 1 downloaded\nkelvaro-cli: sent 5 records, 1 block downloaded\n"));
    // The task runs on the brick after the send has ended, so its result may not be there at the
    // first poll. The macro runs the whole poll again until it prints 123 or 5 seconds are over.
    QTRY_COMPARE_WITH_TIMEOUT(RunCli(folder, {"--tower", sim.LinkPath, "poll", "0", "5"}).Out, QString("123\n"), 5000);
    // --verbose adds a line per record; --quiet says nothing but errors.
    const TRun verbose = RunCli(folder, {"--tower", sim.LinkPath, "send", "--verbose", program});
    QCOMPARE(verbose.Exit, 0);
    QVERIFY2(verbose.Err.startsWith("kelvaro-cli: record 1/5 BeginOfTask\n"), qPrintable(verbose.Err));
    QVERIFY2(verbose.Err.contains("kelvaro-cli: record 5/5 StartTask\n"), qPrintable(verbose.Err));
    // The option stands after the file here and before it above; both orders are accepted.
    const TRun quiet = RunCli(folder, {"--tower", sim.LinkPath, "send", program, "--quiet"});
    QCOMPARE(quiet.Exit, 0);
    QCOMPARE(quiet.Out + quiet.Err, QString());
  }

  // A program whose task and sub together need more loop counters than the brick has is refused
  // by the program's own check before anything goes out, naming both.
  void sendRefusesAProgramOverTheLoopCountersBeforeSending() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    // The sub nests four loops, and the task calls it from inside a loop of its own, so 4 + 1 = 5
    // counters would be in use together. Each block alone stays within the limit of four.
    const QString program =
        WriteFile(folder, "p.klx",
                  "BeginOfSub(1)\r\n  Loop(CON,2)\r\n  Loop(CON,2)\r\n  Loop(CON,2)\r\n  Loop(CON,2)\r\n"
                  "    SumVar(0,CON,1)\r\n  Endloop()\r\n  Endloop()\r\n  Endloop()\r\n  Endloop()\r\n"
                  "EndOfSub()\r\nBeginOfTask(Main)\r\n  Loop(CON,1)\r\n    GoSub(1)\r\n  Endloop()\r\n"
                  "Endoftask()\r\n");
    const TRun send = RunCli(folder, {"--tower", sim.LinkPath, "send", program});
    QCOMPARE(send.Exit, 4);
    // The text has to name both blocks, since the fault shows only in their combination. "RCX
    // refused" must be absent: it would mean that the brick turned the program down and not the
    // check made beforehand.
    QVERIFY2(send.Err.contains("kelvaro-cli: Kelvaro's own loop-counter check") && send.Err.contains("Task 0") &&
                 send.Err.contains("sub 1") && !send.Err.contains("record 1/") && !send.Err.contains("RCX refused"),
             qPrintable(send.Err));
  }

  // A brick whose batteries were out: alive says so, a send is refused at once, and firmware puts
  // an image back, after which the program goes through.
  void aBrickWithoutFirmwareIsToldAndGivenItsFirmware() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder, {"--no-firmware"});
    QVERIFY(sim.Ready());
    const QStringList tower{"--tower", sim.LinkPath};
    // A missing firmware does not make alive fail: the brick answered, so the exit is 0 and the
    // news stands on standard error.
    const TRun alive = RunCli(folder, tower + QStringList{"alive"});
    QCOMPARE(alive.Exit, 0);
    QVERIFY2(alive.Err.contains("no firmware"), qPrintable(alive.Err));
    const QString program = WriteFile(folder, "p.klx", "BeginOfTask(0)\r\nSetVar(5,CON,123)\r\nEndoftask()\r\n");
    // The brick is reachable but cannot take the program, hence 4 and not the 3 of a missing
    // contact. The same send succeeds further down, once the image is in.
    QCOMPARE(RunCli(folder, tower + QStringList{"send", program}).Exit, 4);

    const QString image =
        WriteFile(folder, "image.srec", QByteArray::fromStdString(SRecordsOf(SyntheticFirmware(1000))));
    const TRun firmware = RunCli(folder, tower + QStringList{"firmware", image});
    QCOMPARE(firmware.Exit, 0);
    QVERIFY2(firmware.Err.contains("Block 5 of 5 sent"), qPrintable(firmware.Err));
    QVERIFY2(firmware.Err.contains("firmware 3.28"), qPrintable(firmware.Err));
    // Empty standard error shows that the remark about missing firmware is gone after the
    // download.
    QCOMPARE(RunCli(folder, tower + QStringList{"alive"}).Err, QString());
    QCOMPARE(RunCli(folder, tower + QStringList{"send", program}).Exit, 0);

    // The count 13 in this S-record is hexadecimal and promises 19 bytes, but 4 follow. A damaged
    // image is a file that cannot be used, so the exit is 2, as for a missing one.
    const QString damaged = WriteFile(folder, "damaged.srec", "S1130000FFFF\n");
    QCOMPARE(RunCli(folder, tower + QStringList{"firmware", damaged}).Exit, 2);
  }

  void pollSetvarBatteryAlive() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    const QStringList tower{"--tower", sim.LinkPath};
    // -5 begins with a dash and still has to be taken as the value, not as an unknown option.
    const TRun set = RunCli(folder, tower + QStringList{"setvar", "7", "-5"});
    QCOMPARE(set.Err, QString());
    QCOMPARE(set.Exit, 0);
    // Three ways to name the same source: its number, the number with the name, and the bare name
    // in lower case. Each must read back the -5 set above.
    for (const QStringList& poll :
         {QStringList{"0", "7"}, QStringList{"0-Variable", "7"}, QStringList{"variable", "7"}}) {
      const TRun run = RunCli(folder, tower + QStringList{"poll"} + poll);
      QCOMPARE(run.Exit, 0);
      QCOMPARE(run.Out, QString("-5\n"));
    }
    // The timer is given by name instead of number. Its value depends on the moment, so the exit
    // code is what gets compared.
    QCOMPARE(RunCli(folder, tower + QStringList{"poll", "1-Timer", "timer_2"}).Exit, 0);
    const TRun battery = RunCli(folder, tower + QStringList{"battery"});
    QCOMPARE(battery.Exit, 0);
    // toInt gives 0 for text that is not a number, so this one comparison also shows that a plain
    // number was printed.
    QVERIFY(battery.Out.trimmed().toInt() > 0);
    const TRun alive = RunCli(folder, tower + QStringList{"alive"});
    QCOMPARE(alive.Exit, 0);
    QCOMPARE(alive.Out, "RCX-Activated on port 1 (" + sim.LinkPath + ")\n");
    const TRun datalog = RunCli(folder, tower + QStringList{"datalog"});
    QCOMPARE(datalog.Exit, 0);
    QCOMPARE(datalog.Out, QString());  // no log set up
  }

  // Every message is one line behind the program's name; an error in the program is FILE:LINE:COLUMN.
  void exitCodes_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("err");  // the whole standard error, without its last line break
    // Built once because several setvar rows end in it; a usage error points to the help of the
    // command it concerns, or to the general help if no command is known.
    const QString setvarHelp = " (see kelvaro-cli setvar --help)";
    QTest::newRow("no command") << QStringList{} << 2 << "kelvaro-cli: no command given (see kelvaro-cli --help)";
    QTest::newRow("unknown command") << QStringList{"frob"} << 2
                                     << "kelvaro-cli: unknown command 'frob' (see kelvaro-cli --help)";
    QTest::newRow("missing argument") << QStringList{"poll", "0"} << 2
                                      << "kelvaro-cli: poll takes 2 arguments (see kelvaro-cli poll --help)";
    QTest::newRow("one argument too many") << QStringList{"check", "a", "b"} << 2
                                           << "kelvaro-cli: check takes 1 argument (see kelvaro-cli check --help)";
    QTest::newRow("unknown option") << QStringList{"poll", "--fast", "0", "3"} << 2
                                    << "kelvaro-cli: unknown option --fast (see kelvaro-cli poll --help)";
    QTest::newRow("quiet and verbose") << QStringList{"send", "--quiet", "--verbose", "{DIR}/good.klx"} << 2
                                       << "kelvaro-cli: --quiet or --verbose, not both (see kelvaro-cli send --help)";
    QTest::newRow("a source without numbers") << QStringList{"poll", "2-NOP", "0"} << 2
        << "kelvaro-cli: number not specified: '0' is none of the numbers of 2-NOP (see kelvaro-cli poll --help)";
    QTest::newRow("no such source") << QStringList{"poll", "SPEED", "0"} << 2
        << "kelvaro-cli: source not selected: 'SPEED' is none of the poll sources (see kelvaro-cli poll --help)";
    QTest::newRow("no such variable") << QStringList{"setvar", "32", "1"} << 2
                                      << "kelvaro-cli: '32' is no variable number (0 to 31)" + setvarHelp;
    QTest::newRow("value not a number") << QStringList{"setvar", "1", "x"} << 2
                                        << "kelvaro-cli: Variable entry wrong: 'x' is not an integer" + setvarHelp;
    // The simulator is running for this row, so the exit of 2 comes from the range test on the
    // value and not from a missing tower.
    QTest::newRow("value above a variable's") << QStringList{"--tower", "{SIM}", "setvar", "1", "40000"} << 2
        << "kelvaro-cli: Variable entry wrong: 40000 is outside -32768 to 32767, what a variable holds" + setvarHelp;
    QTest::newRow("value below a variable's") << QStringList{"--tower", "{SIM}", "setvar", "1", "-32769"} << 2
        << "kelvaro-cli: Variable entry wrong: -32769 is outside -32768 to 32767, what a variable holds" + setvarHelp;
    // The two ends of the range, 32767 here and -$8000, which is -32768, in the next row, must go
    // through to the brick.
    QTest::newRow("the highest value") << QStringList{"--tower", "{SIM}", "setvar", "1", "32767"} << 0 << "";
    QTest::newRow("the lowest value, in hex") << QStringList{"--tower", "{SIM}", "setvar", "1", "-$8000"} << 0 << "";
    // The tower does not exist, and trying it first would give exit 3. Exit 2 therefore proves
    // that the interval is looked at earlier; the rows with missing files below work the same way.
    QTest::newRow("a wrong watch interval, told before the tower")
        << QStringList{"--tower", "{DIR}/none", "watch", "VAR:3", "--interval", "0"} << 2
        << "kelvaro-cli: --interval takes a whole number of ms (see kelvaro-cli watch --help)";
    QTest::newRow("tower without device") << QStringList{"alive", "--tower"} << 2
                                          << "kelvaro-cli: --tower needs a DEVICE (see kelvaro-cli --help)";
    QTest::newRow("tower= without device") << QStringList{"--tower=", "alive"} << 2
                                           << "kelvaro-cli: --tower needs a DEVICE (see kelvaro-cli --help)";
    QTest::newRow("missing file: exit 2") << QStringList{"check", "{DIR}/none.klx"} << 2
        << "kelvaro-cli: Cannot open file {DIR}/none.klx: No such file or directory.";
    QTest::newRow("missing file for a send, before the tower")
        << QStringList{"--tower", "{DIR}/none", "send", "{DIR}/none.klx"} << 2
        << "kelvaro-cli: Cannot open file {DIR}/none.klx: No such file or directory.";
    QTest::newRow("missing firmware image, before the tower")
        << QStringList{"--tower", "{DIR}/none", "firmware", "{DIR}/none.srec"} << 2
        << "kelvaro-cli: Cannot open file {DIR}/none.srec";
    // Begins with a line break because it follows the error line in the same expected text.
    // Forward has no command near enough, so the note ends without a suggestion.
    const QString badNote = "\n{DIR}/bad.klx:1:1: note: Forward: no such command";
    QTest::newRow("check error") << QStringList{"check", "{DIR}/bad.klx"} << 1
                                 << "{DIR}/bad.klx:1:1: Error 3 Unknown command" + badNote;
    // The simulator is ready, yet the exit is 1: send checks the program first and stops with the
    // same two lines as check.
    QTest::newRow("send with a check error") << QStringList{"--tower", "{SIM}", "send", "{DIR}/bad.klx"} << 1
                                             << "{DIR}/bad.klx:1:1: Error 3 Unknown command" + badNote;
    // These commands need a brick and must fail alike. The text is split at its blanks to make the
    // arguments, so none of them may hold a blank.
    for (const char* command : {"alive", "poll 0 3", "setvar 3 1", "battery", "datalog", "watch VAR:3"})
      QTest::newRow(qPrintable(QString("no tower for ") + command))
          << QStringList{"--tower", "{DIR}/none"} + QString(command).split(' ') << 3
          << "kelvaro-cli: Port Com not ready: {DIR}/none: no such device.";
    QTest::newRow("no tower for a send") << QStringList{"--tower", "{DIR}/none", "send", "{DIR}/good.klx"} << 3
                                         << "kelvaro-cli: Port Com not ready: {DIR}/none: no such device.";
    QTest::newRow("the brick is there") << QStringList{"--tower={SIM}", "alive"} << 0 << "";
    // This row and the help row compare exit code and standard error, which stays empty; what they
    // print on standard output is not looked at here.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "";
    QTest::newRow("a command's help") << QStringList{"--tower", "{DIR}/none", "send", "--help"} << 0 << "";
    // The 1400 SetVar statements of big.klx come to 7000 bytes, 5 for each, which is more than the
    // 6144 that are free.
    QTest::newRow("the brick's memory is full") << QStringList{"--tower", "{SIM}", "send", "{DIR}/big.klx"} << 4
        << "kelvaro-cli: Kelvaro's own memory check, before sending: the program needs 7000 bytes of the RCX's memory "
           "up to Task 0, and 6144 are free once the blocks it replaces are counted; nothing of the program was sent: "
           "the RCX keeps what it had.";
    // The task in subcall.klx would be fine by itself, but one sub that cannot be sent holds back
    // the whole program.
    QTest::newRow("a sub that calls a sub") << QStringList{"--tower", "{SIM}", "send", "{DIR}/subcall.klx"} << 4
        << "kelvaro-cli: Kelvaro's own check, before sending: Sub 1 cannot be sent, the RCX cannot hold a sub that "
           "calls a sub; nothing of the program was sent: the RCX keeps what it had.";
  }
  void exitCodes() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    QTemporaryDir folder;
    // The simulator and the files below are set up for every row, as a row says only through its
    // placeholders what it uses. A row for a missing device names {DIR}/none instead.
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    WriteFile(folder, "bad.klx", "Forward(Motor_a)\r\n");
    WriteFile(folder, "good.klx", "On(Motor_a)\r\n");
    QByteArray big = "BeginOfTask(Main)\r\n";
    // With its first and last line the program has 1402 statements. More than 1500 would already
    // fail the check with error 16 and exit 1, and the memory test would not be reached.
    for (int i = 0; i < 1400; ++i) big += "  SetVar(1,CON,1000)\r\n";
    WriteFile(folder, "big.klx", big + "Endoftask()\r\n");
    WriteFile(folder, "subcall.klx", "BeginOfTask(0)\r\nSetVar(1,CON,5)\r\nEndoftask()\r\nBeginOfSub(1)\r\nGoSub(2)\r\n"
                                     "EndOfSub()\r\n");
    for (QString& argument : arguments) argument = Expand(argument, folder, sim.LinkPath);
    const TRun run = RunCli(folder, arguments);
    QTEST(run.Exit, "exit");
    // An empty expectation means that standard error must be wholly empty; otherwise the line
    // break left out of the table is added here.
    const QString line = Expand(err, folder, sim.LinkPath);
    QCOMPARE(run.Err, line.isEmpty() ? QString() : line + "\n");
  }

  // What the reference says the check lets through and the brick does not take: the check passes,
  // and Send does what the reference says it does.
  void sendOfWhatTheCheckLetsThrough_data() {
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("last");  // the last line on standard error
    // %1 takes the block and %2 the reason. The sentence is the same in each refused row, so a
    // change to its wording is made here.
    const QString notSent =
        "kelvaro-cli: Kelvaro's own check, before sending: %1 cannot be sent, the RCX cannot hold %2; "
        "nothing of the program was sent: the RCX keeps what it had.";
    // Outside a task the statement goes out as a direct command and is not part of a block, so the
    // test of blocks does not stop it. That is why 0 blocks are counted.
    QTest::newRow("a negative variable outside a task") << QByteArray("SetVar(-1,CON,1)\r\nOn(Motor_a)\r\n") << 0
                                                        << "kelvaro-cli: sent 2 records, 0 blocks downloaded";
    // $FFFFFFFF is read as -1, the same variable number as in the row above. Inside a task it
    // would become part of a block, and there it is refused.
    QTest::newRow("a negative variable in a task")
        << QByteArray("BeginOfTask(Main)\r\n  SetVar($FFFFFFFF,CON,1)\r\nEndoftask()\r\n") << 4
        << notSent.arg("Task 0", "a variable operation the brick cannot do");
    QTest::newRow("a negative comparison")
        << QByteArray("BeginOfTask(Main)\r\n  While(VAR,1,-1,CON,0)\r\n  Endwhile()\r\nEndoftask()\r\n") << 4
        << notSent.arg("Task 0", "an unknown comparison");
    // The check pairs Loop and Endloop across the end of a task, so the counts come out even. A
    // task is sent as a block of its own, however, and Task 0 alone holds an open loop.
    QTest::newRow("a loop closed in a later task")
        << QByteArray("BeginOfTask(Main) Loop(CON,2)\r\nEndoftask()\r\nBeginOfTask(Task_1) Endloop() Endoftask()\r\n")
        << 4 << notSent.arg("Task 0", "a loop, while or if left open");
    QTest::newRow("an Else in a loop")
        << QByteArray("BeginOfTask(Main) Loop(CON,2) Else()\r\nEndloop() Endoftask()\r\n") << 4
        << notSent.arg("Task 0", "Else without its opening");
    // One loop more than the four that can be nested; the check itself sets no such limit.
    QTest::newRow("five nested loops")
        << QByteArray("BeginOfTask(Main) Loop(CON,2) Loop(CON,2) Loop(CON,2) Loop(CON,2) Loop(CON,2)\r\n"
                      "Endloop() Endloop() Endloop() Endloop() Endloop() Endoftask()\r\n") << 4
        << notSent.arg("Task 0", "more than four nested loops");
    QTest::newRow("a sub that calls a sub") << QByteArray("BeginOfSub(1)\r\n  Gosub(2)\r\nEndofSub()\r\n") << 4
                                            << notSent.arg("Sub 1", "a sub that calls a sub");
    // big is 20, above the 0 to 14 of the named outputs. The check takes a positive value from a
    // user string as it is, so the statement goes out as a direct command.
    QTest::newRow("outputs of a user string, outside a task") << QByteArray("On(big)\r\nOff(Motor_a)\r\n") << 0
                                                              << "kelvaro-cli: sent 2 records, 0 blocks downloaded";
    QTest::newRow("outputs of a user string, in a task")
        << QByteArray("BeginOfTask(Main)\r\n  On(big)\r\nEndoftask()\r\n") << 4
        << notSent.arg("Task 0", "a command on no output");
  }
  void sendOfWhatTheCheckLetsThrough() {
    QFETCH(QByteArray, program);
    QFETCH(QString, last);
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    const QString path = WriteFile(folder, "p.klx", program);
    // Written for every row, though only the rows with On(big) use it; a definition that is not
    // used changes nothing in the others.
    WriteFile(folder, "p.klN", "#define(big,20)\r\n");
    const TRun send = RunCli(folder, {"--tower", sim.LinkPath, "send", path});
    QTEST(send.Exit, "exit");
    // This line shows that the check had passed before the send was refused. The plural holds
    // because the programs in the table have at least two statements.
    QVERIFY2(send.Out.endsWith(" statements checked\n"), qPrintable(send.Out));
    // Progress lines may come first, so the last line alone is compared. Without the trim, the
    // final line break would leave an empty last section.
    QCOMPARE(send.Err.trimmed().section('\n', -1), last);
  }

  // The brick answers the Alive and its versions and then no more: the send ends with the reason, exit 3.
  void aBrickThatStopsAnsweringEndsTheSend() {
    QTemporaryDir folder;
    TPtyBrick brick;
    QVERIFY2(brick.Start(), brick.ErrorText().c_str());
    brick.WithBrick([](TSimBrick& b) {
      // Runs with each exchange and waits for the request for the versions; from then on the
      // replies are dropped. The brick thus looks healthy until the download begins. The reference
      // to the brick stays valid because the TPtyBrick lives to the end of the case.
      b.OnExchange = [&b](const TBytes& request, const TBytes&) {
        if (RcxFrame::PlainOpcode(request[0]) == kVersions) b.Faults.DropReplies = -1;
      };
      // WithBrick hands back what the lambda returns, as the reading of Repeats in the next case
      // shows; the value has no use here.
      return 0;
    });
    const QString program = WriteFile(folder, "p.klx", "BeginOfTask(Main)\r\n  On(Motor_a)\r\nEndoftask()\r\n");
    const TRun send = RunCli(folder, {"--tower", QString::fromStdString(brick.SlavePath()), "send", program});
    // Silence in the middle of a send is a lost contact, so the exit is 3; 4 is for a program that
    // was refused.
    QCOMPARE(send.Exit, 3);
    QVERIFY2(send.Err.endsWith("kelvaro-cli: the brick stopped answering while task 0 was transmitted\n"),
             qPrintable(send.Err));
  }

  // A brick that ignores a repeated request without answering it: the send ends with the opcode
  // the poll's run begins with, and the poll still gets through, its retry going out flipped.
  void aBrickSilentOnRepeatsTakesTheNextRun() {
    QTemporaryDir folder;
    TPtyBrick brick;
    QVERIFY2(brick.Start(), brick.ErrorText().c_str());
    brick.WithBrick([](TSimBrick& b) { return b.Faults.SilentRepeats = true; });
    const QString tower = QString::fromStdString(brick.SlavePath());
    const QString program = WriteFile(folder, "p.klx", "SetVar(9,CON,2027)\r\n");
    const TRun send = RunCli(folder, {"--tower", tower, "send", "--quiet", program});
    QCOMPARE(send.Err, QString());
    QCOMPARE(send.Exit, 0);
    // Each poll is a new process that knows nothing of the opcode sent last. The second round
    // shows that a poll also leaves the brick ready for the run after it.
    for (int run = 0; run < 2; ++run) {
      const TRun poll = RunCli(folder, {"--tower", tower, "poll", "VAR", "9"});
      QCOMPARE(poll.Err, QString());
      QCOMPARE(poll.Out, QString("2027\n"));
    }
    // Makes sure that the case was really met: with no repeated request, the polls would have
    // succeeded without touching the fault that was set.
    QVERIFY(brick.WithBrick([](TSimBrick& b) { return b.Repeats; }) > 0);
  }

  // --tower wins over KELVARO_TOWER, which wins over the choice stored by the tower dialog.
  void towerFromOptionEnvironmentAndStoredChoice() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    // Built on the same folder that initTestCase gave this process, so the command-line program
    // finds the choice that StoreTowerDevice writes below.
    QProcessEnvironment environment = ProgramEnvironment(Config);
    // Neither option, variable nor stored choice names a tower yet. This failure shows that the
    // later success comes from the stored one.
    QCOMPARE(RunCli(folder, {"alive"}, &environment).Exit, 3);
    StoreTowerDevice(sim.LinkPath);
    QCOMPARE(StoredTowerDevice(), sim.LinkPath);
    QCOMPARE(RunCli(folder, {"alive"}, &environment).Exit, 0);
    // The variable now names a device that does not exist while the stored choice still works, so
    // a failure proves that the variable comes first. In the same way, the option below has to
    // succeed against this bad variable.
    environment.insert("KELVARO_TOWER", folder.filePath("none"));
    // The named device alone is tried, and its reason is the one said.
    const TRun named = RunCli(folder, {"alive"}, &environment);
    QCOMPARE(named.Exit, 3);
    QCOMPARE(named.Err, "kelvaro-cli: Port Com not ready: " + folder.filePath("none") + ": no such device.\n");
    QCOMPARE(RunCli(folder, {"--tower", sim.LinkPath, "alive"}, &environment).Exit, 0);
    environment.insert("KELVARO_TOWER", sim.LinkPath);
    QCOMPARE(RunCli(folder, {"alive"}, &environment).Exit, 0);
    // Config outlives this case, so the stored choice is taken out again; otherwise it would still
    // be there for later cases that read it.
    StoreTowerDevice({});
    QCOMPARE(StoredTowerDevice(), QString());
  }

  void portsListsTheChosenDeviceFirst() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    const TRun run = RunCli(folder, {"--tower", sim.LinkPath, "ports"});
    QCOMPARE(run.Exit, 0);
    const QStringList lines = run.Out.split('\n', Qt::SkipEmptyParts);
    // The chosen device takes port 1, and ports 2 to 4 follow. What these are depends on the
    // machine, so just the beginnings of their lines are compared.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], "port 1: " + sim.LinkPath + " (chosen)");
    for (int port = 2; port <= 4; ++port) QVERIFY(lines[port - 1].startsWith(QString("port %1: ").arg(port)));
    // A chosen device that is missing keeps its place at the top and carries the reason, instead
    // of being left out of the list.
    const TRun missing = RunCli(folder, {"--tower", folder.filePath("none"), "ports"});
    QVERIFY(missing.Out.startsWith("port 1: " + folder.filePath("none") + " (chosen) - cannot be used: " +
                                   folder.filePath("none") + ": no such device.\n"));
  }

  // watch prints each sample of the asked values as a CSV line, as the watch window exports them;
  // a value the watch does not offer is bad usage, told before any tower is tried.
  void watchPrintsSamplesAndDatalogPrintsCsv() {
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    const QStringList tower{"--tower", sim.LinkPath};
    // Gives variable 3 a value other than 0, so that the sample below can be told from an
    // untouched variable.
    QCOMPARE(RunCli(folder, tower + QStringList{"setvar", "3", "77"}).Exit, 0);
    const TRun watch = RunCli(folder, tower + QStringList{"watch", "VAR:3", "SENRAW:0", "--interval", "250",
                                                          "--duration", "1"});
    QCOMPARE(watch.Exit, 0);
    const QStringList lines = watch.Out.split(u'\n', Qt::SkipEmptyParts);
    // One second at 250 ms leaves room for several rounds. The bound asks just for the heading and
    // two samples, so a slow machine does not fail the test.
    QVERIFY2(lines.size() >= 3, qPrintable(watch.Out));
    QCOMPARE(lines[0], QString("time_ms,source,number,value"));
    // The time comes first and varies, so the comparison starts after it: source 0, number 3,
    // value 77.
    QVERIFY2(lines[1].endsWith(",0,3,77"), qPrintable(lines[1]));
    // The device is missing too, so exit 2 instead of 3 shows that the value is judged first. The
    // next line does the same for a watch with no value.
    QCOMPARE(RunCli(folder, {"--tower", folder.filePath("none"), "watch", "VAR:99"}).Exit, 2);
    QCOMPARE(RunCli(folder, {"--tower", folder.filePath("none"), "watch"}).Exit, 2);

    // No log is set up on this brick, and the heading is printed all the same, while plain datalog
    // prints nothing for an empty log.
    const TRun datalog = RunCli(folder, tower + QStringList{"datalog", "--csv"});
    QCOMPARE(datalog.Exit, 0);
    QVERIFY2(datalog.Out.startsWith("time_ms,source,number,value\n"), qPrintable(datalog.Out));
  }

  // The tower's device goes away mid-watch: the watch reopens it once it is back and says so, and
  // the samples after it carry values again; a device that stays away ends the watch with exit 3
  // and one line.
  void watchReopensAPortThatCameBack_data() {
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("back within the watch") << true;
    QTest::newRow("gone for good") << false;
  }
  void watchReopensAPortThatCameBack() {
    QFETCH(bool, comesBack);
    QTemporaryDir folder;
    // An optional, so that the simulator can be ended in the middle of the case and a new one made
    // from the same folder, which brings the same link back.
    std::optional<TRcxSimProcess> sim(std::in_place, folder);
    QVERIFY(sim->Ready());
    const QString link = sim->LinkPath;
    // RunCli returns the result of a finished run, but here the device must vanish while the watch
    // is still going, so the process is started and read by hand.
    TTestBoundProcess watch;
    watch.setProcessEnvironment(ProgramEnvironment(folder));
    QVERIFY(watch.Launch(KELVARO_CLI, {"--tower", link, "watch", "VAR:3", "--interval", "200", "--duration", "8"}));
    QString out, err;
    // Reading takes the output away from the process, so each piece is added to what came before;
    // the conditions below look at the whole text so far.
    const auto read = [&] {
      out += QString::fromLocal8Bit(watch.readAllStandardOutput());
      err += QString::fromLocal8Bit(watch.readAllStandardError());
    };
    // Three line breaks mean the heading and two samples, so the watch is known to be working
    // before its device is taken away.
    QVERIFY(QTest::qWaitFor([&] { read(); return out.count('\n') >= 3; }, 5000));
    sim.reset();
    // The new simulator may start only after the watch has noticed the loss. If it came earlier,
    // the gap could pass unseen and the messages expected below would not appear.
    QVERIFY(QTest::qWaitFor([&] { read(); return err.contains("still asking"); }, 5000));
    if (comesBack) sim.emplace(folder);
    // Well above the 8 seconds the watch is asked to last, to leave time for reopening the port or
    // giving up.
    QVERIFY(watch.waitForFinished(20000));
    // Fetches what was written between the last look and the end of the process; the messages
    // compared below may be in that part.
    read();
    const QStringList said = err.split(u'\n', Qt::SkipEmptyParts);
    const QStringList samples = out.split(u'\n', Qt::SkipEmptyParts);
    if (comesBack) {
      QCOMPARE(watch.exitCode(), 0);
      QVERIFY2(said.contains("kelvaro-cli: the tower's port is back and open again") &&
                   said.contains("kelvaro-cli: the RCX answers again"),
               qPrintable(err));
      // The new simulator starts with its variables at 0, so a last sample with the value 0 shows
      // that values arrive again after the break.
      QVERIFY2(samples.last().endsWith(",0,3,0"), qPrintable(out));
    } else {
      QCOMPARE(watch.exitCode(), 3);
      QVERIFY2(said.last().startsWith("kelvaro-cli: the tower's port did not come back within the watch: "),
               qPrintable(err));
      // The reason has to come once, however many attempts to reopen the device failed before the
      // watch ended.
      QCOMPARE(said.filter("did not come back").size(), 1);
    }
  }

  void helpListsEveryCommand() {
    QTemporaryDir folder;
    const TRun run = RunCli(folder, {"--help"});
    QCOMPARE(run.Exit, 0);
    // An entry has to stand at the start of a line, after two blanks, so a mention inside a
    // sentence does not count. A new command needs its entry added here by hand.
    for (const char* command :
         {"check FILE", "send [--quiet | --verbose] FILE", "poll SOURCE NUMBER", "setvar NUMBER VALUE", "alive",
          "battery", "datalog [--csv]", "ports", "firmware [--replace] FILE", "watch SOURCE:NUMBER", "--tower DEVICE"})
      QVERIFY2(run.Out.contains(QString("\n  ") + command), command);
  }

 private:
  // Holds the stored tower choice for the whole run; QTemporaryDir deletes the folder when the
  // test object goes away.
  QTemporaryDir Config;
};

// Starts Qt without a graphical interface, which is enough since the cases only run other
// processes; the tests also work on a machine with no display.
QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
