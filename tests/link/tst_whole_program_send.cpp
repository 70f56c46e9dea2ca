// A send decides the whole program before any of it goes out: a program whose task and sub
// together need more loop counters than the brick has changes nothing on the simulated brick,
// whichever of the two comes first, and the refusal says that it is the program's own check and
// names both parts. A task left on the brick by an earlier send counts as well, until the program
// downloads one of its number.
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "language/command_table.h"
#include "tests/support/session_on_brick.h"

namespace {

constexpr int32_t kSumVar = 13;
constexpr int32_t CON = 2;

TCommandRecord Record(int32_t command, std::array<int32_t, 5> params = {-1, -1, -1, -1, -1}) {
  TCommandRecord record;
  record.Command = command;
  record.Params = params;
  return record;
}

void Add(TCommandList& program, const TCommandRecord& record) { program.CommandList[program.CommandCount++] = record; }

// Sub 1: SumVar(0, CON, 1) inside its loops.
void AddSub(TCommandList& program, int loops) {
  Add(program, Record(cmdBeginOfSub, {1}));
  for (int i = 0; i < loops; ++i) Add(program, Record(cmdLoop, {CON, 2}));
  Add(program, Record(kSumVar, {0, CON, 1}));
  for (int i = 0; i < loops; ++i) Add(program, Record(cmdEndloop));
  Add(program, Record(cmdEndofSub));
}

// Task `task`: Gosub(1) inside its loops.
void AddTask(TCommandList& program, int loops, int task = 0) {
  Add(program, Record(cmdBeginOfTask, {task}));
  for (int i = 0; i < loops; ++i) Add(program, Record(cmdLoop, {CON, 2}));
  Add(program, Record(cmdGosub, {1}));
  for (int i = 0; i < loops; ++i) Add(program, Record(cmdEndloop));
  Add(program, Record(cmdEndoftask));
}

TCommandList Program(int taskLoops, int subLoops, bool subFirst) {
  TCommandList program;
  if (subFirst) AddSub(program, subLoops);
  AddTask(program, taskLoops);
  if (!subFirst) AddSub(program, subLoops);
  return program;
}

// Task 2, calling nothing.
void AddPlainTask(TCommandList& program) {
  Add(program, Record(cmdBeginOfTask, {2}));
  Add(program, Record(kSumVar, {1, CON, 1}));
  Add(program, Record(cmdEndoftask));
}

}  // namespace

class TstWholeProgramSend : public QObject, TSessionOnBrick {
  Q_OBJECT

 private slots:
  void init() { StartSession(); }

  void cleanup() { StopSession(); }

  void aRefusedProgramChangesNothingOnTheBrick_data() {
    QTest::addColumn<int>("taskLoops");
    QTest::addColumn<int>("subLoops");
    QTest::addColumn<bool>("subFirst");
    QTest::newRow("four loops in the sub, sub first") << 1 << 4 << true;
    QTest::newRow("four loops in the sub, task first") << 1 << 4 << false;
    QTest::newRow("four loops around the call, sub first") << 4 << 1 << true;
  }

  // The brick holds an earlier program whose task calls sub 1; the new sub must not land beside it.
  void aRefusedProgramChangesNothingOnTheBrick() {
    QFETCH(int, taskLoops);
    QFETCH(int, subLoops);
    QFETCH(bool, subFirst);
    const TSendResult earlier = Session->Send(Program(0, 0, true));
    QCOMPARE(earlier.End, TSendEnd::AllSent);
    QCOMPARE(earlier.DownloadsDone, 2);
    const TBrickMemory before = Memory();

    const TSendResult sent = Session->Send(Program(taskLoops, subLoops, subFirst));
    QVERIFY(Memory() == before);
    QCOMPARE(sent.End, TSendEnd::Refused);
    QCOMPARE(sent.DownloadsDone + sent.DownloadsFailed, 0);
    QVERIFY2(sent.Refusal.startsWith("Kelvaro's own loop-counter check") && !sent.Refusal.contains("RCX refused") &&
                 sent.Refusal.contains("Task 0") && sent.Refusal.contains("sub 1") &&
                 sent.Refusal.contains("5 loop counters"),
             qPrintable(sent.Refusal));
    QVERIFY(!Session->Busy() && Session->RearmPending());
  }

  // The earlier program's task 0 calls sub 1 inside 3 loops; the new program's sub 1 holds 2. Its
  // first part (task 2) is fine alone, and the driver would have refused sub 1 only after it.
  void aClashWithATaskLeftOnTheBrickChangesNothing() {
    TCommandList earlier = Program(3, 0, true);
    QCOMPARE(Session->Send(earlier).DownloadsDone, 2);
    const TBrickMemory before = Memory();

    TCommandList later;
    AddPlainTask(later);
    AddSub(later, 2);
    const TSendResult sent = Session->Send(later);
    QVERIFY(Memory() == before);
    QCOMPARE(sent.End, TSendEnd::Refused);
    QCOMPARE(sent.DownloadsDone + sent.DownloadsFailed, 0);
    QVERIFY2(sent.Refusal.startsWith("Kelvaro's own loop-counter check") && !sent.Refusal.contains("RCX refused") &&
                 sent.Refusal.contains("task 0 calls it inside 3 loops") &&
                 sent.Refusal.contains("Sub 1 was not sent") && sent.Refusal.contains("5 loop counters"),
             qPrintable(sent.Refusal));
    QVERIFY(!Session->Busy() && Session->RearmPending());
  }

  // A program that first downloads its own task 0 takes the old one off the brick: its sub meets
  // the new task only, and the whole program goes out.
  void aTaskTheProgramReplacesNoLongerCounts() {
    QCOMPARE(Session->Send(Program(3, 0, true)).DownloadsDone, 2);
    TCommandList later;
    AddTask(later, 1);
    AddSub(later, 2);
    const TSendResult sent = Session->Send(later);
    QVERIFY2(sent.Refusal.isEmpty(), qPrintable(sent.Refusal));
    QCOMPARE(sent.End, TSendEnd::AllSent);
    QCOMPARE(sent.DownloadsDone, 2);
  }

  // A pair within the counters goes out whole, as before.
  void aProgramWithinTheCountersIsSentWhole() {
    const TBrickMemory before = Memory();
    const TSendResult sent = Session->Send(Program(1, 3, true));
    QCOMPARE(sent.End, TSendEnd::AllSent);
    QCOMPARE(sent.DownloadsDone, 2);
    QVERIFY(Memory() != before);
  }
};

QTEST_GUILESS_MAIN(TstWholeProgramSend)
#include "tst_whole_program_send.moc"
