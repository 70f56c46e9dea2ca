// Following a program on the simulated brick, with ten tasks running: how long after each Step
// the editor's margin shows the task at its next statement (goal within 50 ms, at the brick's
// speeds 1x and 10x), and how much more of a core the brick's process takes with a debugger
// following it than without (goal under 5 %; the debugger's own share in this process counted in).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <sys/resource.h>

#include "cli/brick_connection.h"
#include "cli/program_check.h"
#include "features/debug_follower.h"
#include "sim/debug_channel.h"
#include "sim/pty_brick.h"
#include "window/debug_margin.h"

namespace {

// Ten tasks, each counting in its own variable every 10 ms; task 0 starts the others.
QStringList TenTasks() {
  QStringList lines;
  for (int task = 0; task < 10; ++task)
    lines << QStringLiteral("BeginOfTask(%1)").arg(task) << "  Loop(CON,forever)"
          << QStringLiteral("    SumVar(%1,CON,1)").arg(task) << "    Wait(CON,1)" << "  Endloop()" << "Endoftask()";
  for (int task = 9; task >= 0; --task) lines << QStringLiteral("StartTask(%1)").arg(task);
  return lines;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct TRunningBrick {
  QTemporaryDir Folder;
  TPtyBrick Brick;
  TDebugChannel Channel;
  TFileCheck Check = CheckProgramLines(TenTasks(), "ten.klx");
  bool Ready = false;

  explicit TRunningBrick(double speed) {
    Brick.SetSpeed(speed);
    if (!Check.Passed || !Brick.Start() || !Channel.Start(Brick, Folder.filePath("brick.debug").toStdString())) return;
    TBrickConnection link({QString::fromStdString(Brick.SlavePath()), true});
    if (!link.Connect()) return;
    const TSendResult sent = link.Session->Send(Check.Program, {.TestLink = false, .TakePostedEvents = true});
    Ready = sent.End != TSendEnd::Refused && sent.DownloadsFailed == 0;
  }
};

int MarkOf(const QPlainTextEdit& editor, int task, const TDebugFollower& follower) {
  for (const TDebugFollower::TMark& mark : follower.Marks())
    if (mark.Task == task) return mark.Line;
  return editor.extraSelections().isEmpty() ? -1 : -2;
}

void BM_MarginFollowsEachStep(benchmark::State& state) {
  for (auto _ : state) {
    TRunningBrick brick(double(state.range(0)));
    if (!brick.Ready) return state.SkipWithError("the program did not reach the brick");
    QWidget frame;
    QPlainTextEdit editor(&frame);
    editor.setGeometry(30, 0, 400, 600);
    editor.setPlainText(TenTasks().join('\n'));
    TDebugFollower follower;
    TDebugMargin margin(editor, follower, &frame);
    frame.show();
    if (!follower.Follow(brick.Channel.Path(), brick.Check.Program, TenTasks()))
      return state.SkipWithError(qPrintable(follower.Reason()));
    margin.Follow(true);
    follower.Pause();
    if (!QTest::qWaitFor([&] { return follower.Stopped(); }, 5000)) return state.SkipWithError("no stop");
    double worst = 0, total = 0;
    const int steps = 40;
    for (int i = 0; i < steps; ++i) {
      const int before = MarkOf(editor, 0, follower);
      QElapsedTimer clock;
      clock.start();
      follower.Step();
      if (!QTest::qWaitFor([&] { return follower.Stopped() && MarkOf(editor, 0, follower) != before; }, 5000))
        return state.SkipWithError("the margin did not follow a step");
      worst = std::max(worst, clock.nsecsElapsed() / 1e6);
      total += clock.nsecsElapsed() / 1e6;
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = total / steps;
  }
}
BENCHMARK(BM_MarginFollowsEachStep)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

// The process's share of a core over a few seconds of the ten tasks at 10x, without and then with
// a debugger following.
void BM_FollowingCostsTheBrick(benchmark::State& state) {
  for (auto _ : state) {
    TRunningBrick brick(10);
    if (!brick.Ready) return state.SkipWithError("the program did not reach the brick");
    const auto share = [](int ms) {
      const double before = CpuSeconds();
      QTest::qWait(ms);
      return 100 * (CpuSeconds() - before) / (ms / 1000.0);
    };
    const double alone = share(int(state.range(0)));
    TDebugFollower follower;
    if (!follower.Follow(brick.Channel.Path(), brick.Check.Program, TenTasks()))
      return state.SkipWithError(qPrintable(follower.Reason()));
    const double followed = share(int(state.range(0)));
    state.counters["core_percent_alone"] = alone;
    state.counters["core_percent_followed"] = followed;
    state.counters["extra_core_percent"] = followed - alone;
  }
}
BENCHMARK(BM_FollowingCostsTheBrick)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
