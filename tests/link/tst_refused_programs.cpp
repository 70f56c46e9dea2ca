// A send that Kelvaro refuses changes nothing on the simulated brick, whatever the reason: the
// whole program is compiled before any of it goes out, so that a block the brick cannot hold
// stops the send before earlier blocks and immediate statements, named by task or sub and number;
// and a program that cannot fit beside what the brick holds, once the blocks it replaces are
// counted, is refused with the bytes it needs and the bytes free. What the memory map cannot
// foresee is still the brick's own refusal.
#include <QTest>
#include <memory>

#include "checker/check.h"
#include "tests/support/session_on_brick.h"

Q_DECLARE_METATYPE(TLines)

namespace {

// Task 0 holding one sound, sent first: what the brick holds before each refused send.
const TLines kEarlier = {"BeginOfTask(0)", "PlaySystemSound(1)", "Endoftask()"};

// n statements of 5 bytes each.
TLines SetVars(int n) { return TLines(size_t(n), "SetVar(2,CON,1000)"); }

TLines Task(int number, const TLines& body) {
  TLines lines{"BeginOfTask(" + std::to_string(number) + ")"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("Endoftask()");
  return lines;
}

TLines Join(std::initializer_list<TLines> parts) {
  TLines all;
  for (const TLines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace

class TstRefusedPrograms : public QObject, TSessionOnBrick {
  Q_OBJECT

 private:
  TCheckerSession Checker;

  // The program checked as the window checks it, then sent.
  TSendResult Send(const TLines& program) {
    const TCheckOutcome outcome = RunCheck(Checker, program, {});
    if (!outcome.Checked) qWarning("check: %s", outcome.Message.c_str());
    return Session->Send(Checker.Program, {.Checked = outcome.Checked, .TestLink = false});
  }
  void SetMemoryLimit(size_t bytes) {
    Brick->WithBrick([bytes](TSimBrick& b) { return b.Rcx.MemoryLimit = bytes; });
  }

 private slots:
  void init() {
    StartSession();
    QVERIFY(Spirit->OpenPort());
    QCOMPARE(Send(kEarlier).End, TSendEnd::AllSent);
  }

  void cleanup() { StopSession(); }

  void aBlockTheBrickCannotHoldStopsTheWholeSend_data() {
    QTest::addColumn<TLines>("program");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("why");
    const TLines fiveLoops = Join({TLines(5, "Loop(CON,2)"), {"SetVar(1,CON,9)"}, TLines(5, "Endloop()")});
    QTest::newRow("five nested loops")
        << Join({{"SetVar(1,CON,5)"}, Task(0, {"SetVar(1,CON,5)"}), Task(1, fiveLoops)}) << "Task 1"
        << "more than four nested loops";
    QTest::newRow("a sub calling a sub")
        << TLines{"BeginOfTask(0)", "SetVar(1,CON,5)", "Endoftask()", "BeginOfSub(1)", "GoSub(2)", "EndOfSub()"}
        << "Sub 1" << "a sub that calls a sub";
    QTest::newRow("a loop closed in a later task")
        << Join({{"SetVar(1,CON,5)"}, Task(0, {"Loop(CON,2)", "SetVar(1,CON,5)"}), Task(1, {"Endloop()"})})
        << "Task 0" << "a loop, while or if left open";
    QTest::newRow("an else inside a loop")
        << Join({Task(2, {"SetVar(1,CON,5)"}),
                 Task(0, {"If(VAR,1,EQ,CON,1)", "Loop(CON,2)", "Else()", "Endloop()", "Endif()"})})
        << "Task 0" << "Else without its opening";
  }

  void aBlockTheBrickCannotHoldStopsTheWholeSend() {
    QFETCH(TLines, program);
    QFETCH(QString, block);
    QFETCH(QString, why);
    const TBrickMemory before = Memory();
    const TSendResult sent = Send(program);
    QVERIFY(Memory() == before);
    QCOMPARE(sent.End, TSendEnd::Refused);
    QCOMPARE(sent.DownloadsDone + sent.DownloadsFailed, 0);
    QVERIFY2(sent.Refusal.startsWith("Kelvaro's own check, before sending: " + block + " cannot be sent") &&
                 sent.Refusal.contains(why) && sent.Refusal.contains("the RCX keeps what it had") &&
                 !sent.Refusal.contains("RCX refused"),
             qPrintable(sent.Refusal));
  }

  // 100 bytes of memory, 2 held by task 0. Two new tasks of 50 bytes do not fit; a program that
  // downloads a new task 0 in place of the old one frees its bytes, and so does one that deletes
  // the tasks first.
  void aProgramTooLargeForTheFreeMemoryChangesNothing() {
    SetMemoryLimit(100);
    const TBrickMemory before = Memory();
    const TSendResult sent = Send(Join({{"SetVar(1,CON,5)"}, Task(1, SetVars(10)), Task(2, SetVars(10))}));
    QVERIFY(Memory() == before);
    QCOMPARE(sent.End, TSendEnd::Refused);
    QVERIFY2(sent.Refusal.startsWith("Kelvaro's own memory check, before sending: the program needs 100 bytes") &&
                 sent.Refusal.contains("up to Task 2, and 98 are free") &&
                 sent.Refusal.contains("the RCX keeps what it had"),
             qPrintable(sent.Refusal));

    for (const TLines& fits : {Join({Task(0, SetVars(10)), Task(1, SetVars(10))}),
                               Join({{"DeleteAllTasks()"}, Task(3, SetVars(10)), Task(4, SetVars(10))})}) {
      const TSendResult whole = Send(fits);
      QVERIFY2(whole.Refusal.isEmpty(), qPrintable(whole.Refusal));
      QCOMPARE(whole.End, TSendEnd::AllSent);
      QCOMPARE(whole.DownloadsDone, 2);
    }
  }

  // A program slot chosen in the program counts: the old task 0 is in slot 1, the new one in slot
  // 2 replaces nothing there.
  void theSlotChosenCounts() {
    SetMemoryLimit(100);
    const TSendResult sent = Send(Join({{"SelectPrgm(1)"}, Task(0, SetVars(10)), Task(1, SetVars(10))}));
    QVERIFY2(sent.Refusal.contains("the program needs 100 bytes"), qPrintable(sent.Refusal));
    QCOMPARE(Send(Join({{"SelectPrgm(0)"}, Task(0, SetVars(10)), Task(1, SetVars(10))})).End, TSendEnd::AllSent);
  }

  // What the map cannot foresee (here a brick that refuses every download) is the brick's own
  // refusal, told by its download-done event.
  void theBricksOwnRefusalStays() {
    Brick->WithBrick([](TSimBrick& b) { return b.Faults.RefuseDownload = true; });
    const TSendResult sent = Send(Task(1, SetVars(2)));
    QCOMPARE(sent.Refusal, QString());
    QCOMPARE(sent.DownloadsFailed, 1);
    QCOMPARE(sent.LastDownloadError, int16_t(1));
  }
};

QTEST_GUILESS_MAIN(TstRefusedPrograms)
#include "tst_refused_programs.moc"
