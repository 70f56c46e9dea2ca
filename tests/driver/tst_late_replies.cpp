// A brick that answers late, as a busy brick or a weak IR beam makes it: a late answer never
// becomes the answer to the next request. The cases are named by their lateness at the real
// timing and run on the compressed clock, the brick's lateness compressed with it; one runs at
// the real timing.
#include <QTest>
#include <memory>

#include "tower/tower_link.h"
#include "driver/tower_spirit.h"
#include "sim/pty_brick.h"
#include "tests/support/compressed_timing.h"
#include "tests/support/late_brick.h"

namespace {

using namespace std::chrono_literals;

constexpr int16_t VAR = 0;

int16_t Value(const TBytes& payload) { return static_cast<int16_t>(payload[0] | payload[1] << 8); }

}  // namespace

class TstLateReplies : public QObject {
  Q_OBJECT

 private:
  TLateBrick Brick;

 private slots:
  void cleanup() { Brick.Stop(); }

  void LateRepliesNeverAnswerTheNextRequest_data() {
    QTest::addColumn<int>("lateMs");
    for (int late : {0, 300, 450, 600, 900}) QTest::addRow("%d ms late", late) << late;
  }

  // Tries shorter than the brick's delay, so that it answers every copy of a request, and the
  // answers to the earlier ones arrive while later requests wait: each poll that gets a value gets
  // its own variable's.
  void LateRepliesNeverAnswerTheNextRequest() {
    QFETCH(int, lateMs);
    Brick.Start(false, Compressed(std::chrono::milliseconds(lateMs)));
    TTowerLink link(MakeTowerLine, CompressedTiming().Tower);
    QVERIFY(link.Open(Brick.Path()));
    QVERIFY(link.WakeUp());
    int answered = 0;
    for (int i = 0; i < 8; ++i) {
      const uint8_t variable = static_cast<uint8_t>(3 + i % 2);
      const TReply reply = link.Request({0x12, VAR, variable}, 3, Compressed(250ms));
      if (reply.Result != TLinkResult::Ok) continue;  // failed honestly
      ++answered;
      QCOMPARE(reply.Payload.size(), size_t(2));
      QCOMPARE(Value(reply.Payload), kLateValues[i % 2]);
    }
    if (lateMs == 0) QCOMPARE(answered, 8);
    if (lateMs >= 450) QVERIFY(Brick.OnBrick([](TSimBrick& b) { return b.Repeats; }) > 0);  // late answers came
  }

  // With the control's own waits the same brick is heard at the first try, every time.
  void LateRepliesAreWaitedFor_data() {
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<bool>("realTiming");
    for (int late : {0, 300, 450, 600, 900}) QTest::addRow("%d ms late", late) << late << false;
    QTest::newRow("900 ms late at the real timing") << 900 << true;
  }
  void LateRepliesAreWaitedFor() {
    QFETCH(int, lateMs);
    QFETCH(bool, realTiming);
    const std::chrono::milliseconds late(lateMs);
    Brick.Start(false, realTiming ? late : Compressed(late));
    TTowerSpirit spirit([this](int) { return Brick.Path(); }, MakeTowerLine,
                        realTiming ? TDriverTiming{} : CompressedTiming());
    QVERIFY(spirit.OpenPort());
    QVERIFY(spirit.CheckCabling());
    for (int i = 0; i < 4; ++i) QCOMPARE(spirit.Poll(VAR, int16_t(3 + i % 2)), kLateValues[i % 2]);
    QCOMPARE(Brick.OnBrick([](TSimBrick& b) { return b.Repeats; }), 0);
  }
};

QTEST_MAIN(TstLateReplies)
#include "tst_late_replies.moc"
