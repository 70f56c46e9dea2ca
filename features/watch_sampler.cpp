#include "features/watch_sampler.h"

#include <algorithm>
#include <array>

namespace {

// The groups of watchable values, in the window's order.
struct TWatchGroup {
  int16_t Source;  // the brick's source number
  int16_t Count;   // numbers 0 .. Count-1
};
constexpr std::array<TWatchGroup, 8> WatchGroups{{
    // source  count
    {0, 32},  // variables
    {9, 3},   // sensor values
    {12, 3},  // sensor raw readings
    {13, 3},  // sensor booleans
    {1, 4},   // timers
    {3, 3},   // motor status
    {14, 1},  // watch
    {15, 1},  // last message
}};

}  // namespace

const std::vector<TWatchSource>& WatchableSources() {
  static const std::vector<TWatchSource> all = [] {
    std::vector<TWatchSource> sources;
    for (const TWatchGroup& group : WatchGroups)
      for (int16_t n = 0; n < group.Count; ++n) sources.push_back({group.Source, n});
    return sources;
  }();
  return all;
}

bool IsWatchable(TWatchSource source) {
  const auto& all = WatchableSources();
  return std::find(all.begin(), all.end(), source) != all.end();
}

QString WatchSourceName(TWatchSource source) {
  const QString n = QString::number(source.Number);
  const QString sensor = QString::number(source.Number + 1);  // the brick's sensors are 1 to 3
  switch (source.Source) {
    case 0: return "Variable " + n;
    // The number the commands use, and the name that stands for it.
    case 1: return QStringLiteral("Timer %1 (timer_%2)").arg(source.Number).arg(source.Number + 1);
    case 3: return QStringLiteral("Motor %1 status").arg(QChar(u'A' + source.Number));
    case 9: return "Sensor " + sensor + " value";
    case 12: return "Sensor " + sensor + " raw";
    case 13: return "Sensor " + sensor + " boolean";
    case 14: return "Watch";
    case 15: return "Message";
    default: return QStringLiteral("Source %1 number %2").arg(source.Source).arg(source.Number);
  }
}

// ---- the record

void TWatchRecord::Add(TWatchSource source, TWatchSample sample) {
  auto line = std::find_if(Lines.begin(), Lines.end(), [&](const TWatchLine& l) { return l.Source == source; });
  if (line == Lines.end()) line = Lines.insert(Lines.end(), TWatchLine{source, {}, false});
  sample.AfterPause = sample.AfterPause || line->Paused;
  line->Paused = false;
  line->Samples.push_back(sample);
  const int64_t oldest = sample.TimeMs - kWatchKeptMs;
  for (TWatchLine& each : Lines)
    while (!each.Samples.empty() && each.Samples.front().TimeMs < oldest) each.Samples.pop_front();
}

void TWatchRecord::MarkPause() {
  for (TWatchLine& line : Lines) line.Paused = true;
}

const TWatchLine* TWatchRecord::Line(TWatchSource source) const {
  for (const TWatchLine& line : Lines)
    if (line.Source == source) return &line;
  return nullptr;
}

int64_t TWatchRecord::LatestMs() const {
  int64_t latest = 0;
  for (const TWatchLine& line : Lines)
    if (!line.Samples.empty()) latest = std::max(latest, line.Samples.back().TimeMs);
  return latest;
}

// ---- the sampler

void TWatchSampler::SetSources(std::vector<TWatchSource> sources) {
  Ticked = std::move(sources);
  Next = 0;
  SetInterval(AskedMs);
}

void TWatchSampler::SetInterval(int ms) {
  AskedMs = ms;
  IntervalMs = std::max({ms, 1, ShortestInterval(static_cast<int>(Ticked.size()))});
}

int TWatchSampler::ShortestInterval(int count) const { return std::max(MinimumWatchInterval(count), count * PollMs); }

// The median keeps one poll that waited out a retry from stretching the interval.
void TWatchSampler::Measure(int64_t ms) {
  RoundTrips.push_back(ms);
  if (RoundTrips.size() > kRoundTripsKept) RoundTrips.pop_front();
  std::vector<int64_t> sorted(RoundTrips.begin(), RoundTrips.end());
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
  PollMs = static_cast<int>(sorted[sorted.size() / 2]);
  SetInterval(AskedMs);
}

int64_t TWatchSampler::NowMs() const { return Clock.isValid() ? Clock.elapsed() : 0; }

int TWatchSampler::Step(TSpirit& spirit) {
  if (!Clock.isValid()) Clock.start();
  if (Ticked.empty()) return IntervalMs;
  if (Next == 0) {
    const int64_t now = NowMs();
    if (now < RoundDueAt) return static_cast<int>(RoundDueAt - now);
    // A round that fell due while the last one still ran is dropped, not queued.
    const int64_t start = now - RoundDueAt >= IntervalMs ? now : RoundDueAt;
    RoundDueAt = start + IntervalMs;
    BeginRound(spirit);
  }
  Take(spirit, Ticked[Next]);
  Next = (Next + 1) % Ticked.size();
  if (Next != 0) return 0;
  return static_cast<int>(std::max<int64_t>(0, RoundDueAt - NowMs()));
}

// Each round is a user action of its own, so that a brick found silent is asked again; Alive
// first, because that is how the brick control learns that a silent brick is back.
bool TWatchSampler::BeginRound(TSpirit& spirit) {
  spirit.BeginUserAction();
  if (!BrickSilent) return true;
  try {
    BrickSilent = !spirit.PBAlive();
  } catch (const TSpiritError& error) {
    Reason = QString::fromUtf8(error.what());
  }
  return !BrickSilent;
}

void TWatchSampler::Take(TSpirit& spirit, TWatchSource source) {
  TWatchSample sample;
  if (!BrickSilent) {
    try {
      const int64_t asked = NowMs();
      sample.Value = spirit.Poll(source.Source, source.Number);
      sample.Arrived = true;
      Measure(NowMs() - asked);
    } catch (const TSpiritError& error) {
      BrickSilent = true;
      Reason = QString::fromUtf8(error.what());
    }
  }
  sample.TimeMs = NowMs();
  Record.Add(source, sample);
  if (OnSample) OnSample(source, sample);
}

void TWatchSampler::Pause() {
  Next = 0;
  RoundDueAt = 0;
  Record.MarkPause();
}
