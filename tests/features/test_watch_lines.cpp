// The watch's records as chart lines, and the watch's hold on the link, without widgets: a gap
// or a pause ends a run, the datalog gets one line per source; the link is held for the watch
// and the upload together and given back only once neither needs it and no call is under way.

#include <gtest/gtest.h>

#include "features/watch_lines.h"
#include "features/watch_link.h"
#include "tests/support/scripted_spirit.h"

namespace {

constexpr TWatchSource Sensor1{9, 0}, Variable3{0, 3};

TEST(WatchLines, AGapOrAPauseEndsARunAndTheLastArrivedValueIsCurrent) {
  TWatchRecord record;
  record.Add(Sensor1, {0, 1, true, false});
  record.Add(Sensor1, {1000, 2, true, false});
  record.Add(Sensor1, {2000, 0, false, false});  // a gap
  record.Add(Sensor1, {3000, 4, true, false});
  record.MarkPause();
  record.Add(Sensor1, {5000, 5, true, false});
  const std::vector<TChartLine> lines = LiveLines({Sensor1, Variable3}, record);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Name, WatchSourceName(Sensor1));
  ASSERT_EQ(lines[0].Strokes.size(), 3u);
  EXPECT_EQ(lines[0].Strokes[0], (std::vector<QPointF>{{0, 1}, {1, 2}}));
  EXPECT_EQ(lines[0].Strokes[1], (std::vector<QPointF>{{3, 4}}));
  EXPECT_EQ(lines[0].Strokes[2], (std::vector<QPointF>{{5, 5}}));
  EXPECT_EQ(lines[0].Current, QString("5"));
  EXPECT_TRUE(lines[1].Strokes.empty());  // never sampled
  EXPECT_EQ(lines[1].Current, QString("\u2014"));
  record.Add(Sensor1, {6000, 0, false, false});
  EXPECT_EQ(LiveLine(Sensor1, record.Line(Sensor1)).Current, QString("\u2014"));  // the last one did not arrive
}

TEST(WatchLines, TheDatalogGetsOneLinePerSourceOverTheEntriesPlaces) {
  const std::vector<TDatalogEntry> datalog{{2, Variable3, 42}, {0x40, Sensor1, -7}, {0x70, std::nullopt, 9},
                                           {2, Variable3, -300}};
  const std::vector<TChartLine> lines = DatalogLines(datalog);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Name, WatchSourceName(Variable3));
  EXPECT_EQ(lines[0].Strokes, (std::vector<std::vector<QPointF>>{{{1, 42}, {4, -300}}}));
  EXPECT_EQ(lines[0].Current, QString("-300"));
  EXPECT_EQ(lines[1].Strokes, (std::vector<std::vector<QPointF>>{{{2, -7}}}));
  EXPECT_EQ(lines[2].Name, QString("Type 112"));
  EXPECT_TRUE(DatalogLines({}).empty());
}

// A link as the session keeps it, counted: who holds it and how often it went back.
class TCountedLink : public TWatchLink {
 public:
  TCountedLink(bool& heldElsewhere, int& released) : HeldElsewhere(heldElsewhere), Released(released) {}
  bool TryHoldLink() override { return !HeldElsewhere; }
  void ReleaseLink() override { ++Released; }
  TSpirit& BrickControl() override { return Spirit; }
  bool CallUnderWay() const override { return false; }

 private:
  bool& HeldElsewhere;
  int& Released;
  TScriptedSpirit Spirit;
};

TEST(WatchHold, TheLinkGoesBackOnlyWhenNeitherTheWatchNorTheUploadNeedsIt) {
  bool heldElsewhere = true;
  int released = 0;
  TWatchHold hold(std::make_unique<TCountedLink>(heldElsewhere, released));
  EXPECT_FALSE(hold.StartWatch());  // another link action holds it
  EXPECT_FALSE(hold.StartUpload());
  heldElsewhere = false;
  ASSERT_TRUE(hold.StartWatch());
  ASSERT_TRUE(hold.StartUpload());
  EXPECT_FALSE(hold.StartUpload());  // one upload at a time
  EXPECT_FALSE(hold.MayPoll());      // the watch waits for the upload
  hold.StopWatch();
  hold.ReleaseIfIdle();
  EXPECT_EQ(released, 0);  // the upload still needs it
  hold.Call([&](TSpirit&) {
    EXPECT_TRUE(hold.Stepping());
    hold.EndUpload();  // ended inside a call: given back once the call is over
    EXPECT_EQ(released, 0);
  });
  EXPECT_FALSE(hold.Stepping());
  hold.ReleaseIfIdle();
  EXPECT_EQ(released, 1);
  ASSERT_TRUE(hold.StartWatch());
  EXPECT_TRUE(hold.MayPoll());
}

TEST(WatchHold, ALinkStillHeldGoesBackWithTheHold) {
  bool heldElsewhere = false;
  int released = 0;
  {
    TWatchHold hold(std::make_unique<TCountedLink>(heldElsewhere, released));
    ASSERT_TRUE(hold.StartWatch());
  }
  EXPECT_EQ(released, 1);
}

}  // namespace
