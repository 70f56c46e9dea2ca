// The remote control against the simulated brick paced at 2400 baud: a click in the window until
// the brick's reply is in, against the wire time of that request and its reply (goal: at most
// 20 ms more); and `kelvaro-cli do 'On(Motor_a)'` from the tower's opening until the brick took
// the statement, against the wire time of one Alive and that one request (goal: within 1.1 times).
// The wire times are the bytes the brick heard and sent, at 11 bits a byte.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "cli/cli_commands.h"
#include "driver/tower_spirit.h"
#include "sim/pty_brick.h"
#include "window/form_edit_program.h"
#include "window/remote_control_window.h"

namespace {

size_t WireBytes(TPtyBrick& brick) {
  return brick.WithBrick([](TSimBrick& b) { return b.BytesIn + b.BytesOut; });
}

double WireMs(size_t bytes) {
  return static_cast<double>(bytes) * std::chrono::duration<double, std::milli>(TSimBrick::kByteTime).count();
}

// Each iteration: one click whose operation is a single request, timed until its reply is in.
void BM_RemoteClickToReply(benchmark::State& state) {
  TPtyBrick brick;
  if (!brick.Start(true)) {
    state.SkipWithError(brick.ErrorText().c_str());
    return;
  }
  const QString path = QString::fromStdString(brick.SlavePath());
  TFormEditProgram window(std::make_unique<TTowerSpirit>([path](int port) { return port == 1 ? path : QString(); }));
  window.Beep = [] {};
  window.show();
  if (!QTest::qWaitFor([&window] { return !window.Session.StartupLinkTestPending(); }, 20000)) {
    state.SkipWithError("the start-up link test did not end");
    return;
  }
  window.RemoteControl1->trigger();
  TRemoteControlWindow* remote = window.RemoteControlWindow;
  double overMs = 0, wireMs = 0;
  for (auto _ : state) {
    const size_t before = WireBytes(brick);
    QElapsedTimer clock;
    clock.start();
    remote->ButtonOff[0]->click();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    state.SetIterationTime(ms / 1000.0);
    const double wire = WireMs(WireBytes(brick) - before);
    wireMs += wire;
    overMs += ms - wire;
    if (remote->LabelStatus->text() != "Output A off") state.SkipWithError("the brick did not take the click");
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["wire_ms"] = wireMs / n;
  state.counters["over_wire_ms"] = overMs / n;  // goal: at most 20
}

// Each iteration: the command as kelvaro-cli runs it, in this process so that the program's own
// start-up is not counted.
void BM_CliDoOnMotorA(benchmark::State& state) {
  TPtyBrick brick;
  if (!brick.Start(true)) {
    state.SkipWithError(brick.ErrorText().c_str());
    return;
  }
  const QStringList arguments{"kelvaro-cli", "--tower", QString::fromStdString(brick.SlavePath()), "do", "On(Motor_a)"};
  double ratio = 0, wireMs = 0;
  for (auto _ : state) {
    const size_t before = WireBytes(brick);
    QElapsedTimer clock;
    clock.start();
    const int exit = RunCommandLine(arguments);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    state.SetIterationTime(ms / 1000.0);
    const double wire = WireMs(WireBytes(brick) - before);
    wireMs += wire;
    ratio += ms / wire;
    if (exit != ExitSuccess) state.SkipWithError("the simulated brick did not take the statement");
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["wire_ms"] = wireMs / n;
  state.counters["times_wire"] = ratio / n;  // goal: at most 1.1
}

BENCHMARK(BM_RemoteClickToReply)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliDoOnMotorA)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
