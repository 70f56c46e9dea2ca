// Memo1's highlighting while the user types, in a 1500-statement program with comments: one
// keystroke with its highlighting and the repaint of the editor. Goal: a letter typed in the
// middle of the program within 16 ms (one frame). The worst case is measured beside it: a brace
// typed at the top of a program without comments, which turns all of it into one comment.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <memory>

#include "tests/support/scripted_spirit.h"
#include "window/form_edit_program.h"

namespace {

QString Program(int statements, bool comments) {
  static const char* const Lines[] = {
      "SetFwd(Motor_A+Motor_B)", "On(Motor_A+Motor_B)", "Wait(CON,100)", "SetVar(1,CON,25)",
      "If(VAR,1,GT,CON,10)", "Off(Motor_A)", "EndIf()", "PlaySystemSound(2)",
  };
  QStringList lines{"BeginOfTask(Main)"};
  for (int i = 0; i < statements; ++i)
    lines << QString(Lines[i % 8]) +
                 (comments && i % 4 == 0 ? " { step " + QString::number(i) + ": the motors (both) run on }" : "");
  lines << "Endoftask()";
  return lines.join(u'\n');
}

std::unique_ptr<TFormEditProgram> ShownWindowWithProgram(bool comments) {
  auto spirit = std::make_unique<TScriptedSpirit>();
  spirit->NoTower();
  auto window = std::make_unique<TFormEditProgram>(std::move(spirit));
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
  window->Memo1->setPlainText(Program(1500, comments));
  window->Memo1->setFocus();
  QCoreApplication::processEvents();
  return window;
}

void Keystroke(benchmark::State& state, bool comments, int line, Qt::Key key) {
  auto window = ShownWindowWithProgram(comments);
  if (!window) {
    state.SkipWithError("the window never showed");
    return;
  }
  QPlainTextEdit* memo = window->Memo1;
  QTextCursor caret(memo->document()->findBlockByNumber(line));
  memo->setTextCursor(caret);
  memo->centerCursor();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    QTest::keyClick(memo, key);
    memo->viewport()->repaint();
    state.PauseTiming();
    QTest::keyClick(memo, Qt::Key_Backspace);
    memo->viewport()->repaint();
    state.ResumeTiming();
  }
}

void LetterInTheMiddle(benchmark::State& state) { Keystroke(state, true, 750, Qt::Key_X); }
BENCHMARK(LetterInTheMiddle)->Unit(benchmark::kMillisecond);

void BraceAtTheTop(benchmark::State& state) { Keystroke(state, false, 0, Qt::Key_BraceLeft); }
BENCHMARK(BraceAtTheTop)->Unit(benchmark::kMillisecond);

}  // namespace
