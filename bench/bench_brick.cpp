// The simulated brick's window and clock while a program runs on it (a task that turns output C
// on, then output A on and off and changes its power, for ever; the picture draws only what
// changes, and C's wheel keeps turning): the window's frames a second (goal at least 30)
// and the share of one core the whole program takes meanwhile, the serving thread included (goal
// under 5 %), and the window's thread alone; and how far the brick's clock at 1x strays from the wall clock (goal
// within 10 ms over a minute; the 10 s run reports the same figure over a shorter time).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <chrono>
#include <cmath>
#include <sys/resource.h>

#include "brick/brick_picture.h"
#include "brick/brick_window.h"
#include "sim/pty_brick.h"

namespace {

// On C; then on A, wait 0.3 s, power 3, wait 0.3 s, off A, power 7, wait 0.3 s, back to on A.
const TBytes RunningTask = {0x21, 0x84, 0x21, 0x81, 0x43, 0x02, 0x1E, 0x00, 0x13, 0x01, 0x02, 0x03, 0x43, 0x02, 0x1E,
                            0x00, 0x21, 0x41, 0x13, 0x01, 0x02, 0x07, 0x43, 0x02, 0x1E, 0x00, 0x27, 0x99};

void StartProgram(TPtyBrick& brick) {
  brick.WithBrick([](TSimBrick& b) {
    const auto length = static_cast<uint8_t>(RunningTask.size());
    b.Rcx.Execute({0x25, 0x00, 0x00, 0x00, length, 0x00});
    TBytes block(RunningTask.size() + 6, 0);  // transfer, last block (0), length, code, sum
    block[0] = 0x45;
    block[3] = length;
    std::copy(RunningTask.begin(), RunningTask.end(), block.begin() + 5);
    block.back() = RcxFrame::Checksum(RunningTask.data(), RunningTask.size());
    b.Rcx.Execute(block);
    b.Rcx.StartTask(0);
  });
}

double CpuSeconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_BrickWindowWhileRunning(benchmark::State& state) {
  for (auto _ : state) {
    TPtyBrick brick;
    if (!brick.Start()) return state.SkipWithError(brick.ErrorText().c_str());
    StartProgram(brick);
    TBrickWindow window(brick, QString::fromStdString(brick.SlavePath()));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return state.SkipWithError("the window was not shown");
    const bool running = brick.WithBrick([](TSimBrick& b) { return b.Rcx.AnyTaskRunning(); });
    if (!running) return state.SkipWithError("the program does not run");
    const int framesBefore = window.Picture->FramesPainted;
    const double cpuBefore = CpuSeconds(), windowBefore = CpuSeconds(RUSAGE_THREAD);
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < state.range(0) * 1000) QTest::qWait(100);
    const double seconds = wall.elapsed() / 1000.0;
    state.counters["frames_per_s"] = (window.Picture->FramesPainted - framesBefore) / seconds;
    state.counters["core_percent"] = 100 * (CpuSeconds() - cpuBefore) / seconds;
    state.counters["window_thread_percent"] = 100 * (CpuSeconds(RUSAGE_THREAD) - windowBefore) / seconds;
  }
}
BENCHMARK(BM_BrickWindowWhileRunning)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

// The brick's clock as its serving thread keeps it, against the wall clock, every 10 ms.
void BM_BrickClockAtOneTimes(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    TPtyBrick brick;
    if (!brick.Start()) return state.SkipWithError(brick.ErrorText().c_str());
    StartProgram(brick);
    const auto brickNow = [&brick] { return brick.WithBrick([](TSimBrick& b) { return b.Now(); }); };
    const TSimTime brickStart = brickNow();
    const Clock::time_point wallStart = Clock::now();
    double worstMs = 0, lastMs = 0;
    while (Clock::now() - wallStart < std::chrono::seconds(state.range(0))) {
      QThread::msleep(10);
      const TSimTime onBrick = brickNow() - brickStart;
      const auto onWall = std::chrono::duration_cast<TSimTime>(Clock::now() - wallStart);
      lastMs = std::chrono::duration<double, std::milli>(onBrick - onWall).count();
      worstMs = std::max(worstMs, std::abs(lastMs));
    }
    state.counters["worst_drift_ms"] = worstMs;
    state.counters["drift_at_end_ms"] = lastMs;
    state.counters["seconds"] = static_cast<double>(state.range(0));
  }
}
BENCHMARK(BM_BrickClockAtOneTimes)->Arg(10)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
