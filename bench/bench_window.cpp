// Speed of the window: starting to a shown, idle window without a tower, and a check of 1500
// statements painted with its 1500 code-list lines. Runs offscreen unless a platform is chosen.
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

#include "tests/support/scripted_spirit.h"
#include "window/form_edit_program.h"

namespace {

std::unique_ptr<TFormEditProgram> NewWindow() {
  auto spirit = std::make_unique<TScriptedSpirit>();
  spirit->NoTower();
  return std::make_unique<TFormEditProgram>(std::move(spirit));
}

void StartToIdleWindow(benchmark::State& state) {
  for (auto _ : state) {
    auto window = NewWindow();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) state.SkipWithError("the window never showed");
    QCoreApplication::processEvents();
    state.PauseTiming();
    window.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(StartToIdleWindow)->Unit(benchmark::kMillisecond);

// 1500 statements of mixed kinds, one per line, that pass the check.
QString LongProgram() {
  const char* const statements[] = {"SetFwd(Motor_A)", "On(Motor_A+Motor_B)", "SetPower(Motor_C,CON,7)",
                                    "PlayTone(440,50)", "Off(Motor_A)"};
  QStringList lines;
  for (int i = 0; i < MaxCommandRecords; ++i) lines << statements[i % 5];
  return lines.join(u'\n');
}

void CheckOf1500Statements(benchmark::State& state) {
  auto window = NewWindow();
  window->Beep = [] {};
  window->show();
  window->Memo1->setPlainText(LongProgram());
  for (auto _ : state) {
    window->Check1Click();
    QCoreApplication::processEvents();
  }
  if (!window->CheckBox1->isChecked() || window->ListBox1->count() != MaxCommandRecords)
    state.SkipWithError("the program did not pass the check");
}
BENCHMARK(CheckOf1500Statements)->Unit(benchmark::kMillisecond);

}  // namespace
