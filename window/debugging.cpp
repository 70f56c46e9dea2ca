// Following the sent program on the simulated brick: the margin beside Memo1, "Pause", "Step"
// and "Continue" under "Project", and the strip of the variables under the editors. Only a brick
// started by "Simulated brick" from this window, with the text as it was sent, can be followed;
// otherwise the strip says why and nothing is offered.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QShortcut>
#include <QTextBlock>

#include "features/debug_follower.h"
#include "link/tower_ports.h"
#include "window/debug_margin.h"
#include "window/form_edit_program.h"

namespace {

const char* const kBrickProcess = "SimulatedBrickProcess";

QString VariablesText(const TDebugFollower& follower) {
  QStringList values;
  for (int i = 0; i < TDebugFollower::kVariables; ++i) {
    const QString value = QString::number(follower.Variables()[i]);
    values << (follower.ChangedByStep().contains(i)
                   ? QStringLiteral("<b><font color=\"#c02020\">%1</font></b>").arg(value)
                   : value);
  }
  return values.join(' ');
}

QString VariablesTip(const TDebugFollower& follower) {
  QStringList lines;
  for (int i = 0; i < TDebugFollower::kVariables; ++i)
    lines << QStringLiteral("v%1 = %2%3")
                 .arg(i)
                 .arg(follower.Variables()[i])
                 .arg(follower.ChangedByStep().contains(i) ? "  (changed)" : "");
  return lines.join('\n');
}

}  // namespace

void TFormEditProgram::BuildDebugging() {
  Debugger = new TDebugFollower(this);
  DebugMargin = new TDebugMargin(*Memo1, *Debugger, Memo1->parentWidget());
  DebugStrip = new QLabel(Memo1->parentWidget());
  DebugStrip->setObjectName("DebugStrip");
  DebugStrip->setTextFormat(Qt::RichText);
  DebugStrip->hide();
  // A debugger's keys, as window shortcuts: the menu items themselves carry none.
  const std::pair<Qt::Key, QAction*> keys[] = {{Qt::Key_F6, Pause1}, {Qt::Key_F10, Step1}, {Qt::Key_F5, Continue1}};
  for (const auto& [key, item] : keys) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, item, [item = item] {
      if (item->isEnabled()) item->trigger();
    });
  }
  connect(Debugger, &TDebugFollower::Changed, this, [this] { ShowDebugging(); });
  connect(Debugger, &TDebugFollower::StoppedAt, this, [this](int line) {
    QTextCursor at(Memo1->document()->findBlockByNumber(line));
    Memo1->setTextCursor(at);
    Memo1->ensureCursorVisible();
  });
  connect(DebugMargin, &TDebugMargin::Clicked, this,
          [this](int line) { Guarded([this, line] { ToggleBreakpointAt(line); }); });
  for (QPlainTextEdit* editor : {Memo1, Memo2})
    connect(editor, &QPlainTextEdit::textChanged, this, [this] {
      if (Debugger->Following()) Debugger->End("The text changed since the send: send it again to follow it.");
    });
  ShowDebugging();
}

// After a send from this window: followed when it went to the simulated brick this window started.
void TFormEditProgram::FollowSent(const TSendResult& sent) {
  if (sent.End == TSendEnd::Refused || sent.DownloadsFailed > 0) return Debugger->End({});
  auto* brick = findChild<QProcess*>(kBrickProcess, Qt::FindDirectChildrenOnly);
  const bool ours = brick && brick->state() == QProcess::Running && Session.Ports &&
                    brick->property("device").toString() == Session.Ports->Chosen();
  if (!ours)
    return Debugger->End("A program can be followed only on the simulated brick started by \"Project\" > "
                         "\"Simulated brick\"; this brick cannot show where its tasks are.");
  Debugger->Follow(brick->property("debugSocket").toString().toStdString(), Checker.Program,
                   EditorText(Memo1).split(u'\n'));
}

void TFormEditProgram::ShowDebugging() {
  const bool on = Debugger->Following();
  DebugMargin->Follow(on);
  Step1->setEnabled(on);
  Pause1->setEnabled(on && !Debugger->Stopped());
  Continue1->setEnabled(on && Debugger->Stopped());
  QString text = Debugger->Reason().toHtmlEscaped();
  if (on) {
    const QString state = Debugger->Stopped() ? QStringLiteral("<b>Stopped</b>") : QStringLiteral("Running");
    text = state + QStringLiteral(" (F6 pause, F10 step, F5 continue) &nbsp; v0-31: ") + VariablesText(*Debugger);
    if (!Debugger->Refusal().isEmpty()) text = Debugger->Refusal().toHtmlEscaped();
  }
  DebugStrip->setText(text);
  DebugStrip->setToolTip(on ? VariablesTip(*Debugger) : QString());
  DebugStrip->setVisible(!text.isEmpty());
  DebugStrip->raise();
}

void TFormEditProgram::ToggleBreakpointAt(int line) {
  const int32_t position = LineStatementPosition(EditorText(Memo1).split(u'\n'), line);
  if (position >= 0) Debugger->ToggleBreakpoint(position);
}

void TFormEditProgram::Pause1Click() { Debugger->Pause(); }
void TFormEditProgram::Step1Click() { Debugger->Step(); }
void TFormEditProgram::Continue1Click() { Debugger->Continue(); }
