// A send through the real window to the simulated brick paced at 2400 baud, while the window is
// asked to repaint every 5 ms as a desktop does: the longest gap between two paints (goal: under
// 100 ms, so the window never looks frozen) and how many calls started inside another (must be 0).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>
#include <string>

#include "driver/tower_spirit.h"
#include "sim/pty_brick.h"
#include "tests/support/nesting_spirit.h"
#include "tests/support/paint_watch.h"
#include "window/form_edit_program.h"

namespace {

// Tasks of 148 records (loops, waits, outputs, variables, ifs, sounds) after ten immediate records.
QString ProgramOfTasks(int tasks) {
  const std::string pattern =
      "Loop(CON,2)\nOn(Motor_a)\nWait(CON,5)\nOff(Motor_a)\nEndloop()\nSetVar(1,CON,7)\n"
      "If(VAR,1,GT,CON,3)\nPlaySystemSound(beep_sound)\nEndif()\n";
  std::string text;
  for (int i = 0; i < 10; ++i) text += "SetVar(" + std::to_string(i) + ",CON,0)\n";
  for (int task = 0; task < tasks; ++task) {
    text += "BeginOfTask(" + std::to_string(task) + ")\n";
    for (int i = 0; i < 16; ++i) text += pattern;
    text += "SetFwd(Motor_b)\nPlaySystemSound(click_sound)\nEndoftask()\n";
  }
  for (int i = 0; i < 10; ++i) text += "SumVar(" + std::to_string(i) + ",CON,1)\n";
  return QString::fromStdString(text);
}

void BM_PaintGapsDuringASend(benchmark::State& state) {
  for (auto _ : state) {
    TPtyBrick brick;
    if (!brick.Start(true)) {
      state.SkipWithError(brick.ErrorText().c_str());
      return;
    }
    const QString path = QString::fromStdString(brick.SlavePath());
    auto owned = std::make_unique<TNestingSpirit>(
        std::make_unique<TTowerSpirit>([path](int port) { return port == 1 ? path : QString(); }));
    TNestingSpirit* spirit = owned.get();
    TFormEditProgram window(std::move(owned));
    window.Beep = [] {};
    window.show();
    if (!QTest::qWaitFor([&window] { return !window.Session.StartupLinkTestPending(); }, 10000) ||
        !window.CheckBox3->isChecked()) {
      state.SkipWithError("the simulated brick does not answer");
      return;
    }
    window.Memo1->setPlainText(ProgramOfTasks(static_cast<int>(state.range(0))));
    window.Check1Click();
    if (!window.CheckBox1->isChecked()) {
      state.SkipWithError("the program does not check");
      return;
    }
    TPaintWatch watch(&window);
    QElapsedTimer clock;
    clock.start();
    watch.Watch([&window] { window.Download1->trigger(); });
    state.SetIterationTime(static_cast<double>(clock.elapsed()) / 1000.0);
    state.counters["records"] = window.Checker.Program.CommandCount;
    state.counters["longest_paint_gap_ms"] = static_cast<double>(watch.LongestGap);
    state.counters["paints_per_s"] = watch.Paints * 1000.0 / static_cast<double>(clock.elapsed());
    state.counters["nested_calls"] = spirit->Nested;
    state.counters["downloaded"] = window.CheckBox2->isChecked();
  }
}

// One task (170 records) and ten (1500 records, the most the check allows).
BENCHMARK(BM_PaintGapsDuringASend)->Arg(1)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
