// kelvaro-cli sends in runs of their own against the simulated brick: a task and a sub that
// together need more loop counters than the brick has are refused across two runs as the window
// refuses them across two sends, the brick keeping what it had; a record the brick's memory
// contradicts (another program changed the brick) is said in one line and dropped, and the send
// then goes out, never refused on a guess.
#include <QTest>

#include "sim/pty_brick.h"
#include "tests/support/brick_memory.h"
#include "tests/support/program_process.h"

namespace {

// Task 0 calling sub 1 inside three loops.
const QByteArray kTaskInLoops =
    "BeginOfTask(0)\r\nLoop(CON,2)\r\nLoop(CON,2)\r\nLoop(CON,2)\r\nGoSub(1)\r\nEndloop()\r\nEndloop()\r\n"
    "Endloop()\r\nEndoftask()\r\n";
// Sub 1 holding two nested loops.
const QByteArray kSubWithLoops =
    "BeginOfSub(1)\r\nLoop(CON,2)\r\nLoop(CON,2)\r\nSetVar(1,CON,1)\r\nEndloop()\r\nEndloop()\r\nEndOfSub()\r\n";
const QString kDropped =
    "kelvaro-cli: the RCX holds tasks or subs in slot 0 that this machine's record of its sends does not: that "
    "record is dropped, and only what is known is checked\n";

}  // namespace

class TstSendsAcrossRuns : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir Folder;
  TPtyBrick Brick;

  TRun Send(const QByteArray& program) {
    const QString file = WriteFile(Folder, "p.klx", program);
    return RunCli(Folder, {"--tower", QString::fromStdString(Brick.SlavePath()), "send", "--quiet", file});
  }
  TBrickMemory Memory() {
    return Brick.WithBrick([](TSimBrick& b) { return MemoryOf(b.Rcx); });
  }

 private slots:
  void initTestCase() { QVERIFY2(Brick.Start(), Brick.ErrorText().c_str()); }

  void aClashWithAnEarlierRunIsRefused() {
    const TRun first = Send(kTaskInLoops);
    QCOMPARE(first.Err, QString());
    QCOMPARE(first.Exit, 0);
    const TBrickMemory before = Memory();
    const TRun second = Send(kSubWithLoops);
    QVERIFY(Memory() == before);
    QCOMPARE(second.Exit, 4);
    QVERIFY2(second.Err.startsWith("kelvaro-cli: Kelvaro's own loop-counter check") &&
                 second.Err.contains("task 0 calls it inside 3 loops") && second.Err.contains("5 loop counters"),
             qPrintable(second.Err));
    // A sub that fits beside the task goes out, and the record follows it.
    const TRun fits = Send("BeginOfSub(1)\r\nLoop(CON,2)\r\nSetVar(1,CON,1)\r\nEndloop()\r\nEndOfSub()\r\n");
    QCOMPARE(fits.Err, QString());
    QCOMPARE(fits.Exit, 0);
    QVERIFY(Memory() != before);
  }

  // Another program replaced task 0 with a task of another size: the record of slot 0 is dropped,
  // and the sub that would have clashed with the recorded task goes out.
  void aRecordTheBrickContradictsIsDropped() {
    Brick.WithBrick([](TSimBrick& b) {
      for (const TBytes& request : std::vector<TBytes>{{0x25, 0, 0, 0, 2, 0}, {0x45, 0, 0, 2, 0, 0x51, 1, 0x52}})
        b.Rcx.Execute(request);
      return 0;
    });
    const TRun send = Send(kSubWithLoops);
    QCOMPARE(send.Err, kDropped);
    QCOMPARE(send.Exit, 0);
    QVERIFY(Brick.WithBrick([](TSimBrick& b) { return b.Rcx.Sub(0, 1).has_value(); }));
    // The record now matches the brick again: nothing more to say.
    const TRun again = Send(kSubWithLoops);
    QCOMPARE(again.Err, QString());
    QCOMPARE(again.Exit, 0);
  }
};

QTEST_GUILESS_MAIN(TstSendsAcrossRuns)
#include "tst_sends_across_runs.moc"
