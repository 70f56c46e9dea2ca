// The link test's window side: the "Initialization Test" panel painted from the link session's
// result lines, the watchdog's handler, the start-up link test's trigger and the range buttons.

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <QToolButton>

#include "base/on_exit.h"
#include "window/form_edit_program.h"

namespace {

const QColor Passed(0, 255, 0);  // lime
const QColor Failed(255, 0, 0);  // red

}  // namespace

bool TFormEditProgram::TestLink() { return Session.TestLink().Passed; }

// Every link test, the session's own within a send included, locks the range buttons meanwhile.
void TFormEditProgram::LockRangeButtons() {
  RadioButtonShortRange->setEnabled(false);
  RadioButtonLongRange->setEnabled(false);
}

// The test's box tells the whole story of a failed test in port order, the chosen device first,
// where each line's tooltip keeps the reasons of its own line.
void TFormEditProgram::ShowLinkTestEnd(const TLinkTestResult& result) {
  if (result.Occupied) LinkErrorDialog("already occupied");
  if (!result.Occupied) GroupBoxInit->setToolTip(result.Failures.join(u'\n'));
  RadioButtonShortRange->setEnabled(true);
  RadioButtonLongRange->setEnabled(true);
  // The test ends with false; the control's message goes to the general report once the link is free.
  if (!result.ControlError.isEmpty()) ReportApplicationError(result.ControlError);
}

void TFormEditProgram::ClearLinkLines() {
  for (QLabel* result : {LabelCom, LabelCabling, LabelHardware, LabelPBAlive, LabelPBPower}) {
    result->clear();
    result->setToolTip({});
  }
}

// A failed line's tooltip names every port that failed on it and why, so that the user can mend
// the set-up; a passed line explains only what the RCX still lacks (its firmware).
void TFormEditProgram::ShowLinkLine(TLinkLine line, const QString& text, bool passed, const QString& why) {
  QLabel* const labels[] = {LabelCom, LabelCabling, LabelHardware, LabelPBAlive, LabelPBPower};
  QLabel* label = labels[int(line)];
  if (line == TLinkLine::PBPower) {
    label->setText(text);  // lime from the start, never recoloured
    return;
  }
  ShowLinkResult(label, text, passed);
  if (!why.isEmpty()) label->setToolTip(why);
}

void TFormEditProgram::ShowLinkResult(QLabel* label, const QString& text, bool passed) {
  label->setText(text);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, passed ? Passed : Failed);
  label->setPalette(palette);
  if (passed) label->setToolTip({});
}

// The watchdog's link test, which the session skips during a call on the brick.
void TFormEditProgram::Timer1Timer() {
  if (const std::optional<bool> passed = Session.WatchdogTest()) CheckBox3->setChecked(*passed);
}

// The start-up link test's trigger: its lines appear as they come. A control error is reported
// and leaves "OnLine" clear; the program goes on normally.
void TFormEditProgram::StartupLinkTest() {
  Guarded([this] {
    if (Session.StartupLinkTest()) CheckBox3->setChecked(true);
  });
}

// The start-up link test waits until the window is on the screen and painted; a window that the
// desktop never exposes (started minimised) gets its test a little later all the same.
void TFormEditProgram::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!Session.StartupLinkTestPending() || StartupQueued || !windowHandle()) return;
  StartupQueued = true;
  if (windowHandle()->isExposed()) {
    QTimer::singleShot(0, this, [this] { StartupLinkTest(); });
    return;
  }
  windowHandle()->installEventFilter(this);
  QTimer::singleShot(kStartupExposeWait, this, [this] { StartupLinkTest(); });
}

bool TFormEditProgram::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    watched->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] { StartupLinkTest(); });
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFormEditProgram::SpeedButtonInitClick() {
  if (!Panel3->isHidden()) Panel3->hide();
  if (Session.Autopolling()) ButtonAutoPollClick();  // stops the autopoll exactly as its own button does
  SpeedButtonInit->setChecked(true);
  Panel2->show();
  CheckBox3->setChecked(TestLink());
}

void TFormEditProgram::Button1Click() {
  Panel2->hide();
  SpeedButtonInit->setChecked(false);
}

void TFormEditProgram::RadioButtonLongRangeClick() { PickRange(1, RadioButtonShortRange); }

void TFormEditProgram::RadioButtonShortRangeClick() { PickRange(0, RadioButtonLongRange); }

// A range the RCX refuses moves the selection back to the other button, with one beep; the
// handler that this selection runs finds RangeGuard set and does nothing.
void TFormEditProgram::PickRange(int16_t range, QRadioButton* other) {
  if (RangeGuard) return;
  const std::optional<bool> taken = Session.ChooseRange(range);
  if (!taken || *taken) return;  // the link test did not pass, or the RCX took the range
  RangeGuard = true;
  TOnExit quiet([this] { RangeGuard = false; });
  other->setChecked(true);
  Beep();
}
