// The command line's one-shot commands against the simulated brick paced at 2400 baud, on time and
// answering 420 ms late: the tower opened, one Alive, then the command's own request, beside the
// whole link test that "alive" runs. The peer figures are the times a long-established host
// takes for one poll on the same two bricks (measured on the wire, kept here as constants); the
// goal is within 1.1 times of them.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <chrono>
#include <functional>

#include "cli/brick_connection.h"
#include "sim/pty_brick.h"

namespace {

constexpr double kPeerPollMs[] = {161.0, 1000.0};  // on time, 420 ms late
constexpr std::chrono::milliseconds kLate[] = {std::chrono::milliseconds(0), std::chrono::milliseconds(420)};

// What a command does once the brick answered.
using TRequest = std::function<bool(TBrickConnection&)>;

bool PollOnce(TBrickConnection& link) { return link.Session->Poll(0, 3).has_value(); }
bool SetVarOnce(TBrickConnection& link) { return link.Session->SetVar(3, 77); }
bool BatteryOnce(TBrickConnection& link) { return link.Spirit->BatteryLevel() > 0; }

// One command as kelvaro-cli runs it, timed from the tower's opening to the request's answer.
void RunCommand(benchmark::State& state, const TRequest& request, bool linkTest) {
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
  state.counters["peer_poll_ms"] = kPeerPollMs[lateness];
  state.counters["times_peer_poll"] = totalMs / static_cast<double>(state.iterations()) / kPeerPollMs[lateness];
}

void BM_OneShotPoll(benchmark::State& state) { RunCommand(state, PollOnce, false); }
void BM_OneShotSetVar(benchmark::State& state) { RunCommand(state, SetVarOnce, false); }
void BM_OneShotBattery(benchmark::State& state) { RunCommand(state, BatteryOnce, false); }
// The former way, for comparison: the whole link test before the poll.
void BM_LinkTestThenPoll(benchmark::State& state) { RunCommand(state, PollOnce, true); }

// Argument 0: the brick on time; 1: 420 ms late.
BENCHMARK(BM_OneShotPoll)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneShotSetVar)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneShotBattery)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkTestThenPoll)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
