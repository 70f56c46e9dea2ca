// The link test over ports 1 to 4, its watchdog, the "Initialization Test" panel and the range buttons.

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QCheckBox>

#include "link/on_exit.h"
#include "window/form_edit_program.h"

namespace {

const QColor Passed(0, 255, 0);  // lime
const QColor Failed(255, 0, 0);  // red

}  // namespace

bool TFormEditProgram::TestLink() {
  RadioButtonShortRange->setEnabled(false);
  RadioButtonLongRange->setEnabled(false);
  for (QLabel* result : {LabelCom, LabelCabling, LabelHardware, LabelPBAlive, LabelPBPower}) {
    result->clear();
    result->setToolTip({});
  }
  auto giveRangeBack = [this] {
    RadioButtonShortRange->setEnabled(true);
    RadioButtonLongRange->setEnabled(true);
  };
  if (LinkBusy) {
    LinkErrorDialog("already occupied");
    giveRangeBack();
    return false;
  }

  bool ok = false;
  QString controlError;
  {
    LinkBusy = true;
    TOnExit done([this, giveRangeBack] {
      giveRangeBack();
      LinkBusy = false;
    });
    try {
      for (int16_t port = 1; port <= 4 && !ok; ++port) {
        QApplication::processEvents();  // the labels repaint; other handlers find LinkBusy set
        ok = TryPort(port);
      }
      if (ok) ok = CheckTowerAndRcx();
    } catch (const TSpiritError& error) {
      ok = false;
      controlError = QString::fromUtf8(error.what());
    }
  }
  // The test ends with false; the control's message goes to the general report once the link is free.
  if (!controlError.isEmpty()) ReportApplicationError(controlError);
  return ok;
}

// One port of the link test: the port opens and the tower answers on it.
bool TFormEditProgram::TryPort(int16_t port) {
  Spirit1->SetComPortNo(port);
  QLabel* failedLine = nullptr;
  if (!Spirit1->OpenPort()) {
    ShowLinkResult(LabelCom, "Port Com not ready", false);
    failedLine = LabelCom;
  } else if (!Spirit1->CheckCabling()) {
    ShowLinkResult(LabelCabling, "Hardware FAIL! Please control the cabling.", false);
    failedLine = LabelCabling;
  } else {
    ShowLinkResult(LabelCom, "Port Com " + QString::number(port) + " Ready", true);
    ShowLinkResult(LabelCabling, "Hardware cabling OK", true);
    return true;
  }
  // Why the port failed (device and system reason) lets the user mend the set-up.
  const QString why = Spirit1->PortDiagnostic();
  if (!why.isEmpty()) failedLine->setToolTip(why);
  return false;
}

// The rest of the test once a port and the tower answered: tower hardware, RCX, battery.
bool TFormEditProgram::CheckTowerAndRcx() {
  if (!Spirit1->CheckTower()) {
    ShowLinkResult(LabelHardware, "Tower H/W-Fail or T-battery problem.", false);
    return false;
  }
  ShowLinkResult(LabelHardware, "Tower hardware and battery OK", true);
  if (!Spirit1->PBAlive()) {
    ShowLinkResult(LabelPBAlive, "RCX Not Activated", false);
    return false;
  }
  ShowLinkResult(LabelPBAlive, "RCX-Activated", true);
  LabelPBPower->setText(QString::number(Spirit1->BatteryLevel()) + " mV");
  return true;
}

void TFormEditProgram::ShowLinkResult(QLabel* label, const QString& text, bool passed) {
  label->setText(text);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, passed ? Passed : Failed);
  label->setPalette(palette);
  if (passed) label->setToolTip({});
}

void TFormEditProgram::Timer1Timer() { CheckBox3->setChecked(TestLink()); }

// A send or poll holds the link: the watchdog sleeps, and a re-arm still pending from the action
// before must not wake it in the middle of this one.
void TFormEditProgram::PauseWatchdog() {
  Timer1.stop();
  Timer2.stop();
}

// Re-arms the watchdog once, a full period after a send or poll ended.
void TFormEditProgram::Timer2Timer() {
  Timer2.stop();
  Timer1.start();
}

void TFormEditProgram::SpeedButtonInitClick() {
  if (!Panel3->isHidden()) Panel3->hide();
  if (Autopolling) ButtonAutoPollClick();  // stops the autopoll exactly as its own button does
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
  if (RangeGuard || !TestLink()) return;
  if (Spirit1->PBTxPower(range)) return;
  RangeGuard = true;
  TOnExit quiet([this] { RangeGuard = false; });
  other->setChecked(true);
  Beep();
}
