// The watch against the simulated brick paced at 2400 baud: samples per second for 1, 4 and 16
// ticked values at the shortest interval the line allows, as a share of the Polls the wire can
// carry back to back (goal at least 0.9); and the watch window's picture of a full five-minute
// record of 16 lines redrawn (goal within 16 ms).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QThread>
#include <cmath>

#include "driver/tower_spirit.h"
#include "features/watch_sampler.h"
#include "sim/pty_brick.h"
#include "window/watch_chart.h"

namespace {

constexpr int64_t kSampledMs = 6000;  // long enough for several rounds of 16 values

void BM_WatchSamplesPerSecond(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TPtyBrick brick;
    if (!brick.Start(true)) return state.SkipWithError(brick.ErrorText().c_str());
    const QString path = QString::fromStdString(brick.SlavePath());
    TTowerSpirit spirit([path](int) { return path; });
    if (!spirit.OpenPort() || !spirit.CheckCabling()) return state.SkipWithError("the simulated tower does not answer");
    std::vector<TWatchSource> sources(WatchableSources().begin(), WatchableSources().begin() + count);
    TWatchSampler sampler;
    sampler.SetSources(sources);
    sampler.SetInterval(MinimumWatchInterval(count));
    int arrived = 0, gaps = 0;
    sampler.OnSample = [&](TWatchSource, const TWatchSample& s) { (s.Arrived ? arrived : gaps) += 1; };
    while (sampler.NowMs() < kSampledMs) {
      const int wait = sampler.Step(spirit);
      if (wait > 0) QThread::msleep(static_cast<unsigned long>(wait));
    }
    const double seconds = sampler.NowMs() / 1000.0;
    state.counters["samples_per_s"] = arrived / seconds;
    state.counters["wire_allows_per_s"] = WirePollsPerSecond();
    state.counters["share_of_wire"] = arrived / seconds / WirePollsPerSecond();
    state.counters["gaps"] = gaps;
    state.counters["interval_ms"] = sampler.Interval();
  }
}
BENCHMARK(BM_WatchSamplesPerSecond)->Arg(1)->Arg(4)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

// Sixteen lines of five minutes at 10 samples a second each, more than the line can carry for
// 16 values, with a gap every minute: the worst the window has to draw.
std::vector<TChartLine> FiveMinutesOf16Lines() {
  std::vector<TChartLine> lines;
  for (int i = 0; i < 16; ++i) {
    TChartLine line{WatchSourceName(WatchableSources()[i]), "123", {}};
    for (int64_t ms = 0; ms <= kWatchKeptMs; ms += 100) {
      if (ms % 60000 == 0) line.Strokes.emplace_back();
      line.Strokes.back().emplace_back(ms / 1000.0, 500 + 400 * std::sin(ms / 2000.0 + i) + 20 * i);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void BM_WatchChartRedrawsFiveMinutesOf16Lines(benchmark::State& state) {
  TWatchChart chart("s");
  chart.resize(720, 480);
  chart.SetLines(FiveMinutesOf16Lines());
  QImage canvas(chart.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    chart.render(&canvas);
    benchmark::DoNotOptimize(canvas.constBits());
  }
  state.counters["points"] = 16.0 * (kWatchKeptMs / 100 + 1);
}
BENCHMARK(BM_WatchChartRedrawsFiveMinutesOf16Lines)->Unit(benchmark::kMillisecond);

}  // namespace
