// The watch without widgets: the line's shortest interval, the five-minute record, the datalog
// decoded and both CSVs byte for byte, the atomic CSV file, and the sampler and the two commands
// against the simulated brick on a pseudo-terminal through the tower driver.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <memory>

#include "driver/tower_spirit.h"
#include "features/watch_command.h"
#include "features/watch_csv.h"
#include "features/watch_sampler.h"
#include "sim/pty_brick.h"
#include "sim/sim_schedule.h"
#include "tests/support/scripted_spirit.h"

using namespace std::chrono_literals;

namespace {

constexpr TWatchSource Sensor1{9, 0}, Variable3{0, 3};

// The simulated brick served on a pty and the tower driver with its port open on it.
struct TBrickOnLine {
  TPtyBrick Brick;
  std::unique_ptr<TTowerSpirit> Spirit;

  explicit TBrickOnLine(bool pacing = false) {
    if (!Brick.Start(pacing)) ADD_FAILURE() << Brick.ErrorText();
    const QString path = QString::fromStdString(Brick.SlavePath());
    Spirit = std::make_unique<TTowerSpirit>([path](int) { return path; });
    if (!Spirit->OpenPort()) ADD_FAILURE() << Spirit->PortDiagnostic().toStdString();
  }
  template <class F>
  auto OnBrick(F&& fn) { return Brick.WithBrick(std::forward<F>(fn)); }
  TSimTime BrickNow() { return OnBrick([](TSimBrick& b) { return b.Now(); }); }
};

// Steps the sampler as the window's timer does, until its clock reaches the time; each pass
// may first change the brick.
void WatchUntil(TWatchSampler& sampler, TSpirit& spirit, int64_t untilMs,
                const std::function<void(int64_t)>& meanwhile = {}) {
  while (sampler.NowMs() < untilMs || sampler.NowMs() == 0) {
    if (meanwhile) meanwhile(sampler.NowMs());
    const int wait = sampler.Step(spirit);
    if (wait > 0) QThread::msleep(static_cast<unsigned long>(std::min<int64_t>(wait, untilMs - sampler.NowMs() + 1)));
  }
}

struct TCommandRun {
  int Code = 0;
  QString Out, Err;
};

template <class F>
TCommandRun RunCommand(F&& command, TSpirit& spirit, const QStringList& args) {
  TCommandRun run;
  QTextStream out(&run.Out), err(&run.Err);
  run.Code = command(spirit, args, out, err);
  return run;
}

}  // namespace

TEST(WatchLine, ShortestIntervalIsTheWireTimeOfOnePollPerValue) {
  // 22 bytes of 11 bits at 2400 baud: 100.83 ms per value, rounded up to whole ms.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 101}, {2, 202}, {3, 303}, {4, 404}, {16, 1614}, {50, 5042}};
  for (auto [count, ms] : cases) EXPECT_EQ(MinimumWatchInterval(count), ms) << count << " values";
  EXPECT_NEAR(WirePollsPerSecond(), 9.917, 0.001);
}

TEST(WatchRecord, KeepsFiveMinutesOfEveryLineAndBreaksAtAPause) {
  TWatchRecord record;
  for (int64_t t = 0; t <= 400000; t += 1000) record.Add(Sensor1, {t, int16_t(t / 1000), true, false});
  record.Add(Variable3, {10000, 1, true, false});  // older than five minutes before the latest: dropped
  record.MarkPause();
  record.Add(Variable3, {401000, 2, true, false});
  record.Add(Variable3, {402000, 3, true, false});
  const TWatchLine* sensor = record.Line(Sensor1);
  ASSERT_TRUE(sensor);
  EXPECT_EQ(sensor->Samples.front().TimeMs, 102000);  // five minutes before the latest sample of any line
  EXPECT_EQ(sensor->Samples.back().TimeMs, 400000);
  const TWatchLine* variable = record.Line(Variable3);
  ASSERT_EQ(variable->Samples.size(), 2u);
  EXPECT_TRUE(variable->Samples[0].AfterPause);
  EXPECT_FALSE(variable->Samples[1].AfterPause);
  EXPECT_EQ(record.LatestMs(), 402000);
}

TEST(WatchCsv, DatalogDecodedAndWrittenByteForByte) {
  // The size entry (6, itself included), a variable, a timer, a sensor, the watch, and a type
  // the brick does not define.
  const QVariantList upload{QVariantList{0xFF, 6},   QVariantList{0x03, 42}, QVariantList{0x21, 17},
                            QVariantList{0x42, -5},  QVariantList{0x80, 630}, QVariantList{0x55, 9}};
  const std::vector<TDatalogEntry> entries = DecodeDatalog(upload);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(DatalogCsv(entries),
            QByteArray("time_ms,source,number,value\n"
                       ",0,3,42\n"
                       ",1,1,17\n"
                       ",9,2,-5\n"
                       ",14,0,630\n"
                       ",,85,9\n"));
}

TEST(WatchCsv, RecordInTimeOrderWithAnEmptyValueForAGap) {
  TWatchRecord record;
  record.Add(Sensor1, {0, 512, true, false});
  record.Add(Variable3, {101, -3, true, false});
  record.Add(Sensor1, {250, 0, false, false});  // no answer
  record.Add(Variable3, {250, 7, true, false});  // same time: in the lines' order
  EXPECT_EQ(RecordCsv(record), QByteArray("time_ms,source,number,value\n"
                                          "0,9,0,512\n"
                                          "101,0,3,-3\n"
                                          "250,9,0,\n"
                                          "250,0,3,7\n"));
}

TEST(WatchCsv, FileIsReplacedWholeOrNotAtAll) {
  QTemporaryDir dir;
  const QString path = dir.filePath("watch.csv");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer export that must not survive in part\n");
  }
  EXPECT_EQ(SaveCsv(path, "time_ms,source,number,value\n"), QString());
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("time_ms,source,number,value\n"));

  const QString missing = dir.filePath("no such folder/watch.csv");
  const QString error = SaveCsv(missing, "x\n");
  EXPECT_TRUE(error.startsWith("Cannot create file " + missing)) << error.toStdString();
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"watch.csv"});  // no copy left behind
}

TEST(WatchSampler, PollsInTurnAndFollowsTheScheduleWithinOneInterval) {
  TBrickOnLine line;
  const std::vector<TSimStep> schedule{{0ms, 100}, {700ms, 200}, {1400ms, -300}, {2100ms, 400}};
  const TSimTime started = line.BrickNow();
  std::vector<TSimStep> shifted;
  for (TSimStep step : schedule) shifted.push_back({started + step.From, step.Value});
  line.OnBrick([&](TSimBrick& b) {
    b.Rcx.Sensors[0].Script = SteppedValue(shifted);
    b.Rcx.Variables[3] = 1234;
  });
  TWatchSampler sampler;
  sampler.SetSources({Sensor1, Variable3});
  sampler.SetInterval(250);
  std::vector<TWatchSource> order;
  sampler.OnSample = [&](TWatchSource source, const TWatchSample&) { order.push_back(source); };
  WatchUntil(sampler, *line.Spirit, 2800);

  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i % 2 ? Variable3 : Sensor1) << i;
  const TWatchLine* sensor = sampler.Record.Line(Sensor1);
  ASSERT_TRUE(sensor);
  EXPECT_GE(sensor->Samples.size(), 10u);
  std::set<int16_t> seen;
  for (const TWatchSample& s : sensor->Samples) {
    ASSERT_TRUE(s.Arrived);
    seen.insert(s.Value);
    // The value is the schedule's at some moment of the interval before it arrived.
    const TSimTime at = started + std::chrono::milliseconds(s.TimeMs);
    const auto early = SteppedValue(shifted)(at - 250ms - 50ms), late = SteppedValue(shifted)(at + 50ms);
    EXPECT_TRUE(s.Value == early || s.Value == late) << s.TimeMs << " ms: " << s.Value;
  }
  EXPECT_EQ(seen, (std::set<int16_t>{100, 200, -300, 400}));
  for (size_t i = 1; i < sensor->Samples.size(); ++i) {
    const int64_t apart = sensor->Samples[i].TimeMs - sensor->Samples[i - 1].TimeMs;
    EXPECT_NEAR(double(apart), 250.0, 100.0) << "samples " << i - 1 << " and " << i;
  }
  for (const TWatchSample& s : sampler.Record.Line(Variable3)->Samples) EXPECT_EQ(s.Value, 1234);
}

// At 2400 baud with the brick's turnaround, a poll takes longer than the wire's 101 ms: the rounds
// at the shortest interval keep to the interval the sampler says.
TEST(WatchSampler, ShortestIntervalIncludesTheMeasuredRoundTrip) {
  constexpr auto kTurnaround = 50ms;
  TBrickOnLine line(true);
  line.OnBrick([&](TSimBrick& b) { b.ReplyGap = kTurnaround; });
  TWatchSampler sampler;
  sampler.SetSources({Sensor1, Variable3});
  sampler.SetInterval(MinimumWatchInterval(2));
  WatchUntil(sampler, *line.Spirit, 3000);

  const int wireAndTurnaround = MinimumWatchInterval(1) + int(kTurnaround.count());  // no poll can be quicker
  EXPECT_GE(sampler.RoundTripMs(), wireAndTurnaround);
  EXPECT_GE(sampler.Interval(), 2 * wireAndTurnaround);
  EXPECT_EQ(sampler.Interval(), sampler.ShortestInterval(2));
  const auto& samples = sampler.Record.Line(Sensor1)->Samples;
  ASSERT_GE(samples.size(), 6u);
  // From the first measured round on, the rounds come as often as promised, not less often.
  const double apart = double(samples.back().TimeMs - samples[1].TimeMs) / double(samples.size() - 2);
  EXPECT_LE(apart, sampler.Interval() * 1.2)
      << "rounds every " << apart << " ms, " << sampler.Interval() << " promised";
}

TEST(WatchSampler, SilentBrickLeavesAGapAndTheWatchGoesOnWhenItAnswers) {
  TBrickOnLine line;
  // One try per request: a silent brick then costs about a second per request (the driver waits
  // that long for a slow brick's answer), so the test sees the gap and the return in a few seconds.
  line.Spirit->SetRetransmitRetries(0, 0);
  TWatchSampler sampler;
  sampler.SetSources({Sensor1});
  sampler.SetInterval(250);
  bool sawSilence = false;
  WatchUntil(sampler, *line.Spirit, 6000, [&](int64_t now) {
    const bool silent = now >= 800 && now < 2000;
    line.OnBrick([silent](TSimBrick& b) { b.Faults.DropReplies = silent ? -1 : 0; });
    sawSilence = sawSilence || sampler.Silent();
  });
  EXPECT_TRUE(sawSilence);
  EXPECT_FALSE(sampler.Silent());
  const auto& samples = sampler.Record.Line(Sensor1)->Samples;
  // Answered, then gaps (no made-up value), then answered again.
  const auto firstGap = std::find_if(samples.begin(), samples.end(), [](const TWatchSample& s) { return !s.Arrived; });
  ASSERT_NE(firstGap, samples.end());
  EXPECT_GT(firstGap - samples.begin(), 1);
  EXPECT_TRUE(samples.back().Arrived);
  EXPECT_GE(std::count_if(firstGap, samples.end(), [](const TWatchSample& s) { return s.Arrived; }), 3);
  EXPECT_FALSE(sampler.SilenceReason().isEmpty());
}

TEST(WatchCommand, PrintsTheSamplesAsCsvLinesForTheDuration) {
  TBrickOnLine line;
  line.OnBrick([](TSimBrick& b) {
    b.Rcx.Variables[3] = -42;
    b.Rcx.Sensors[0].Value = 731;
  });
  const TCommandRun run =
      RunCommand(RunWatchCommand, *line.Spirit, {"senval:0", "0:3", "--interval", "300", "--duration=1"});
  EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
  QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.takeFirst(), QString("time_ms,source,number,value"));
  EXPECT_GE(lines.size(), 6);  // four rounds of two in one second, give or take the last
  EXPECT_LE(lines.size(), 8);
  const QRegularExpression sample("^(\\d+),(9,0,731|0,3,-42)$");
  for (const QString& l : lines) EXPECT_TRUE(sample.match(l).hasMatch()) << l.toStdString();
  EXPECT_EQ(run.Err, QString());
}

TEST(WatchCommand, SilentBrickPrintsGapsSaysSoAndEndsWithNoBrick) {
  TBrickOnLine line;
  line.OnBrick([](TSimBrick& b) { b.Faults.DropReplies = -1; });
  const TCommandRun run = RunCommand(RunWatchCommand, *line.Spirit, {"9:0", "--duration", "1"});
  EXPECT_EQ(run.Code, kWatchNoBrick);
  QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 2);
  lines.removeFirst();
  for (const QString& l : lines) EXPECT_TRUE(l.endsWith(",9,0,")) << l.toStdString();  // no value, never a made-up one
  EXPECT_TRUE(run.Err.startsWith("the RCX stopped answering (")) << run.Err.toStdString();
}

TEST(WatchCommand, WrongArgumentsAreRefusedBeforeTheBrickIsAsked) {
  struct TCase {
    QStringList Args;
    const char* Says;
  };
  const TCase cases[] = {
      {{}, "name at least one value to watch"},
      {{"9:3"}, "'9:3' is neither a value to watch nor an option"},  // sensors are 0 to 2
      {{"CON:1"}, "'CON:1' is neither"},
      {{"9:0", "--interval", "100"}, "an interval of 100 ms is shorter than the line allows for 1 value (101 ms)"},
      {{"9:0", "0:1", "--interval=201"}, "for 2 values (202 ms)"},
      {{"9:0", "--interval", "fast"}, "--interval takes a whole number of ms"},
      {{"9:0", "--duration", "0"}, "--duration takes a number of seconds above 0"},
      {{"9:0", "--duration"}, "--duration takes"},
  };
  for (const TCase& c : cases) {
    TScriptedSpirit spirit;
    const TCommandRun run = RunCommand(RunWatchCommand, spirit, c.Args);
    EXPECT_EQ(run.Code, 2) << c.Args.join(' ').toStdString();
    EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("usage: watch SOURCE:NUMBER..."));
    EXPECT_EQ(spirit.Calls, QStringList()) << c.Args.join(' ').toStdString();
  }
}

TEST(DatalogCommand, TheBricksDatalogAsCsvAndAsLines) {
  TBrickOnLine line;
  line.OnBrick([](TSimBrick& b) {
    b.Rcx.Variables[2] = 42;
    b.Rcx.Sensors[0].Value = -7;
    b.Rcx.Execute({0x22, 10, 30});   // the watch at 10:30
    b.Rcx.Execute({0x52, 5, 0});     // a datalog of 5 entries
    b.Rcx.Execute({0x62, 0, 2});     // variable 2
    b.Rcx.Execute({0x62, 9, 0});     // sensor 1
    b.Rcx.Execute({0x62, 14, 0});    // the watch
    b.Rcx.Variables[2] = -300;
    b.Rcx.Execute({0x62, 0, 2});
  });
  const TCommandRun csv = RunCommand(RunDatalogCommand, *line.Spirit, {"--csv"});
  EXPECT_EQ(csv.Code, 0) << csv.Err.toStdString();
  EXPECT_EQ(csv.Out, QString("time_ms,source,number,value\n,0,2,42\n,9,0,-7\n,14,0,630\n,0,2,-300\n"));
  const TCommandRun text = RunCommand(RunDatalogCommand, *line.Spirit, {});
  EXPECT_EQ(text.Out, QString("1. Variable 2 = 42\n2. Sensor 1 value = -7\n3. Watch = 630\n4. Variable 2 = -300\n"));
}

TEST(DatalogCommand, SilentBrickAndWrongOptionsSayWhy) {
  TBrickOnLine line;
  EXPECT_EQ(RunCommand(RunDatalogCommand, *line.Spirit, {"--table"}).Code, 2);
  const TCommandRun empty = RunCommand(RunDatalogCommand, *line.Spirit, {"--csv"});
  EXPECT_EQ(empty.Code, 0);
  EXPECT_EQ(empty.Out, QString("time_ms,source,number,value\n"));
  EXPECT_EQ(empty.Err, QString("the RCX holds no datalog entries\n"));
  line.OnBrick([](TSimBrick& b) { b.Faults.DropReplies = -1; });
  const TCommandRun silent = RunCommand(RunDatalogCommand, *line.Spirit, {"--csv"});
  EXPECT_EQ(silent.Code, kWatchNoBrick);
  EXPECT_TRUE(silent.Err.startsWith("the RCX did not answer: ")) << silent.Err.toStdString();
  EXPECT_EQ(silent.Out, QString());
}

// The serial port wants an application object for its notifiers.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
