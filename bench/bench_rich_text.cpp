// The formatting of printing and export on a 1500-statement program with comments: the pure
// formatting, the RTF writer, and the window's formatting of RichEdit1 with its progress bar and
// event processing per character. Each grows linearly with the text (the fixed waits aside).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "tests/support/no_tower_spirit.h"
#include "window/form_edit_program.h"
#include "printing/rich_text_format.h"

namespace {

// A program of statements in tasks, a comment on every fourth line, user strings in front.
QString Program(int statements) {
  static const char* const Lines[] = {
      "SetFwd(Motor_A+Motor_B)", "On(Motor_A+Motor_B)", "Wait(CON,100)", "SetVar(1,CON,25)",
      "If(VAR,1,GT,CON,10)", "Off(Motor_A)", "EndIf()", "PlaySystemSound(2)",
  };
  QString text = "BeginOfTask(Main)\n";
  for (int i = 0; i < statements; ++i) {
    text += Lines[i % 8];
    if (i % 4 == 0) text += " { step " + QString::number(i) + ": the motors (both) run on }";
    text += '\n';
  }
  return text + "Endoftask()\n";
}

const QString UserStrings = "#define(Speed,3)\n#define(Turn,4)\n";

void BM_FormatRichText(benchmark::State& state) {
  const QString source = Program(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FormatRichText(source, UserStrings));
  state.SetComplexityN(source.size());
  state.counters["chars"] = double(source.size());
}
BENCHMARK(BM_FormatRichText)->Arg(375)->Arg(750)->Arg(1500)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_RichTextToRtf(benchmark::State& state) {
  const TRichText rich = FormatRichText(Program(int(state.range(0))), UserStrings);
  for (auto _ : state) benchmark::DoNotOptimize(RichTextToRtf(rich, TRichTextStyle()));
  state.SetComplexityN(rich.Text.size());
}
BENCHMARK(BM_RichTextToRtf)->Arg(375)->Arg(750)->Arg(1500)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The window's step, filling RichEdit1 while the bar moves and events are processed per character.
void BM_WindowFormatRichText(benchmark::State& state) {
  TFormEditProgram window(std::make_unique<TNoTowerSpirit>());  // no serial port is touched
  QProgressBar bar;
  window.Memo1->setPlainText(Program(int(state.range(0))));
  window.Memo2->setPlainText(UserStrings);
  for (auto _ : state) benchmark::DoNotOptimize(window.FormatRichText(&bar));
  state.SetComplexityN(window.Memo1->toPlainText().size());
}
BENCHMARK(BM_WindowFormatRichText)->Arg(375)->Arg(1500)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
