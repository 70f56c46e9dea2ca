// A brick that answers more than half a second late, as a busy brick or a weak IR beam makes it, is
// met by the link test, a poll and a whole send, at the wire's own 2400 baud. The reply windows run
// on the compressed clock and the brick's lateness with them: late by 60 % of the reply window, as
// 600 ms are at the real timing.
#include <QTest>
#include <memory>

#include "checker/check.h"
#include "link/send_program.h"
#include "driver/tower_spirit.h"
#include "sim/pty_brick.h"
#include "tests/support/compressed_timing.h"
#include "tests/support/late_brick.h"

namespace {

using namespace std::chrono_literals;

constexpr int16_t VAR = 0;

// A task of 97 statements between its opening and closing, then its start: 100 records.
TLines HundredStatements() {
  TLines lines{"BeginOfTask(0)", "SetVar(1,CON,0)"};
  for (int i = 0; i < 32; ++i) lines.insert(lines.end(), {"SumVar(1,CON,1)", "On(Motor_a)", "Off(Motor_a)"});
  lines.insert(lines.end(), {"Endoftask()", "StartTask(0)"});
  return lines;
}

}  // namespace

class TstSlowBrick : public QObject {
  Q_OBJECT

 private:
  TLateBrick Brick;

 private slots:
  void cleanup() { Brick.Stop(); }

  // 600 ms late, compressed, at 2400 baud: the link test passes line by line, a poll reads its value,
  // and a send of 100 records downloads its task, which then runs; nothing is sent twice or over the
  // brick.
  void ABrickAnsweringLateIsMet() {
    Brick.Start(true, Compressed(600ms));
    TTowerSpirit spirit([this](int) { return Brick.Path(); }, MakeTowerLine, CompressedTiming(true));
    QVERIFY(spirit.OpenPort());
    QVERIFY(spirit.CheckCabling());
    QVERIFY(spirit.CheckTower());
    QVERIFY(spirit.PBAlive());
    QCOMPARE(spirit.BatteryLevel(), int16_t(9300));
    QCOMPARE(spirit.Poll(VAR, 4), kLateValues[1]);

    TCheckerSession session;
    const TCheckOutcome outcome = RunCheck(session, HundredStatements(), {});
    QVERIFY2(outcome.Checked, outcome.Message.c_str());
    QCOMPARE(session.Program.CommandCount, 100);
    QList<int> codes;
    connect(&spirit, &TSpirit::OnDownloadDone, this, [&codes](int16_t code, int16_t) { codes << code; });
    for (int i = 0; i < session.Program.CommandCount; ++i) SendRecord(spirit, session.Program.CommandList[i]);
    QCOMPARE(codes, QList<int>{0});
    QTRY_COMPARE_WITH_TIMEOUT(Brick.OnBrick([](TSimBrick& b) { return b.Rcx.Variables[1]; }), int16_t(32), 5000);
    QCOMPARE(Brick.OnBrick([](TSimBrick& b) { return std::pair(b.Repeats, b.Collisions); }), std::pair(0, 0));
  }
};

QTEST_MAIN(TstSlowBrick)
#include "tst_slow_brick.moc"
