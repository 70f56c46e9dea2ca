// Loops across a sub call, downloaded through the tower driver to the simulated brick and run:
// a pair that would need more than the brick's four loop counters never runs wrongly, whichever
// of the two goes first, and a sub sent again with fewer loops runs as written.
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "tests/support/driver_on_brick.h"

namespace {

using namespace std::chrono_literals;

constexpr int16_t CON = 2;

}  // namespace

class TstSubLoops : public QObject, public TDriverOnBrick {
  Q_OBJECT

 private:
  // Opens `loops` nested Loop(CON, count) around the body; closes them again.
  void Nest(int loops, int count, const std::function<void()>& body) {
    for (int i = 0; i < loops; ++i) QVERIFY(Spirit->Loop(CON, int16_t(count)));
    body();
    for (int i = 0; i < loops; ++i) QVERIFY(Spirit->Endloop());
  }
  // Downloads sub 1: SumVar(0, CON, 1) inside its loops. Empty when sent, else the refusal.
  QString SendSub(int loops, int count) {
    Spirit->BeginOfSub(1);
    Nest(loops, count, [this] { QVERIFY(Spirit->SumVar(0, CON, 1)); });
    return Close([this] { return Spirit->EndofSub(); });
  }
  // Downloads task 0: Gosub(1) inside its loops.
  QString SendTask(int loops, int count) {
    Spirit->BeginOfTask(0);
    Nest(loops, count, [this] { QVERIFY(Spirit->Gosub(1)); });
    return Close([this] { return Spirit->Endoftask(); });
  }
  // Empty when the block went through, else why it was refused.
  QString Close(const std::function<int16_t()>& close) {
    const int16_t code = close();
    if (code == 0) return {};
    return code == TTowerSpirit::kCannotHold ? Spirit->PortDiagnostic() : QString("code %1").arg(code);
  }
  // Starts task 0 with variable 0 cleared and waits until nothing runs.
  void RunTask() {
    OnBrick([](TSimBrick& b) { b.Rcx.Variables[0] = 0; });
    QVERIFY(Spirit->StartTask(0));
    QTRY_VERIFY_WITH_TIMEOUT(OnBrick([](TSimBrick& b) { return !b.Rcx.AnyTaskRunning(); }), 5000);
  }
  int16_t Var0() {
    return OnBrick([](TSimBrick& b) { return b.Rcx.Variables[0]; });
  }
  size_t Downloads() {
    return OnBrick([](TSimBrick& b) {
      return static_cast<size_t>(std::count_if(b.Requests.begin(), b.Requests.end(), [](const TBytes& r) {
        const uint8_t plain = RcxFrame::PlainOpcode(r[0]);
        return plain == 0x25 || plain == 0x35;
      }));
    });
  }

 private slots:
  void init() { StartDriver(); }
  void cleanup() { StopDriver(); }

  void APairOverTheCountersNeverRunsWrongly_data() {
    QTest::addColumn<int>("taskLoops");
    QTest::addColumn<int>("taskCount");
    QTest::addColumn<int>("subLoops");
    QTest::addColumn<int>("subCount");
    QTest::addColumn<bool>("subFirst");
    // As written they give 32 and 48; on the brick the fifth counter overwrote one in use (720, 768).
    QTest::newRow("four loops in the sub, sub first") << 1 << 2 << 4 << 2 << true;
    QTest::newRow("four loops in the sub, task first") << 1 << 2 << 4 << 2 << false;
    QTest::newRow("four loops around the call, sub first") << 4 << 2 << 1 << 3 << true;
    QTest::newRow("four loops around the call, task first") << 4 << 2 << 1 << 3 << false;
  }

  void APairOverTheCountersNeverRunsWrongly() {
    QFETCH(int, taskLoops);
    QFETCH(int, taskCount);
    QFETCH(int, subLoops);
    QFETCH(int, subCount);
    QFETCH(bool, subFirst);
    const QString first = subFirst ? SendSub(subLoops, subCount) : SendTask(taskLoops, taskCount);
    QCOMPARE(first, QString());
    const size_t downloads = Downloads();
    const QString second = subFirst ? SendTask(taskLoops, taskCount) : SendSub(subLoops, subCount);
    QVERIFY2(second.contains("5 loop counters") && second.contains("task 0", Qt::CaseInsensitive) &&
                 second.contains("sub 1", Qt::CaseInsensitive),
             qPrintable(second));
    QCOMPARE(Downloads(), downloads);  // the refused block was not even announced
    // Without its partner the program does nothing at all, rather than something else.
    RunTask();
    QCOMPARE(Var0(), int16_t(0));
  }

  // The sub sent again later with one loop less fits beside the task, and runs as written.
  void ASubSentAgainWithFewerLoopsRuns() {
    QCOMPARE(SendTask(1, 2), QString());
    QVERIFY(!SendSub(4, 2).isEmpty());
    QCOMPARE(SendSub(3, 2), QString());
    RunTask();
    QCOMPARE(Var0(), int16_t(2 * 2 * 2 * 2));
    // And a task with more loops around its call is refused beside that sub; the one there stays.
    QVERIFY(!SendTask(2, 2).isEmpty());
    RunTask();
    QCOMPARE(Var0(), int16_t(16));
  }
};

QTEST_MAIN(TstSubLoops)
#include "tst_sub_loops.moc"
