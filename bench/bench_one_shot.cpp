// The command line's one-shot commands against the simulated brick paced at 2400 baud, on time and
// answering 420 ms late: the tower opened, one Alive, then the command's own request, beside the
// whole link test that "alive" runs. Each is set against the wire's own time for what it must
// exchange, computed from the bytes: the Alive and the request with their replies, each reply as
// late as the brick is. The goal is within 1.1 times of it.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <chrono>
#include <functional>

#include "cli/brick_connection.h"
#include "sim/pty_brick.h"
#include "tower/rcx_frame.h"
#include "tower/tower_line.h"

namespace {

constexpr std::chrono::milliseconds kLate[] = {std::chrono::milliseconds(0), std::chrono::milliseconds(420)};
const TBytes kAlive = {0x10};

// What a command does once the brick answered, and the request body it sends for it.
using TRequest = std::function<bool(TBrickConnection&)>;
const TBytes kPollBody = {0x12, 0, 3};
const TBytes kSetVarBody = {0x14, 3, 2, 77, 0};
const TBytes kBatteryBody = {0x30};

bool PollOnce(TBrickConnection& link) { return link.Session->Poll(0, 3).has_value(); }
bool SetVarOnce(TBrickConnection& link) { return link.Session->SetVar(3, 77); }
bool BatteryOnce(TBrickConnection& link) { return link.Spirit->BatteryLevel() > 0; }

// The wire's time for these requests and their replies, each reply `late`: the echo comes back
// while the request goes out, so it costs no time of its own.
double WireMs(std::initializer_list<TBytes> requests, std::chrono::milliseconds late) {
  double ms = 0;
  for (const TBytes& body : requests) {
    const size_t bytes =
        RcxFrame::PacketSize(body.size()) + RcxFrame::PacketSize(1 + RcxFrame::ReplyLengthFor(body).Payload);
    ms += std::chrono::duration<double, std::milli>(kLineByteTime * static_cast<long long>(bytes) + late).count();
  }
  return ms;
}

// One command as kelvaro-cli runs it, timed from the tower's opening to the request's answer.
void RunCommand(benchmark::State& state, const TRequest& request, const TBytes& body, bool linkTest) {
  const int lateness = static_cast<int>(state.range(0));
  TPtyBrick brick;
  if (!brick.Start(true)) {
    state.SkipWithError(brick.ErrorText().c_str());
    return;
  }
  brick.WithBrick([&](TSimBrick& b) {
    b.Faults.ReplyDelay = kLate[lateness];
    return 0;
  });
  const TTowerRequest tower{QString::fromStdString(brick.SlavePath()), true};
  double totalMs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    TBrickConnection link(tower);
    const bool answered = (linkTest ? link.Test() : link.Connect()) && request(link);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    state.SetIterationTime(ms / 1000.0);
    totalMs += ms;
    if (!answered) state.SkipWithError("the simulated brick did not answer");
  }
  state.counters["late_ms"] = static_cast<double>(kLate[lateness].count());
  const double wireMs = WireMs({kAlive, body}, kLate[lateness]);
  state.counters["wire_ms"] = wireMs;
  state.counters["times_wire"] = totalMs / static_cast<double>(state.iterations()) / wireMs;
}

void BM_OneShotPoll(benchmark::State& state) { RunCommand(state, PollOnce, kPollBody, false); }
void BM_OneShotSetVar(benchmark::State& state) { RunCommand(state, SetVarOnce, kSetVarBody, false); }
void BM_OneShotBattery(benchmark::State& state) { RunCommand(state, BatteryOnce, kBatteryBody, false); }
// The former way, for comparison: the whole link test before the poll.
void BM_LinkTestThenPoll(benchmark::State& state) { RunCommand(state, PollOnce, kPollBody, true); }

// Argument 0: the brick on time; 1: 420 ms late.
BENCHMARK(BM_OneShotPoll)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneShotSetVar)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneShotBattery)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkTestThenPoll)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
