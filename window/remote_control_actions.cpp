// The remote control's handlers: each runs one operation of the control and says in the status
// line how it went; the keyboard drive; the live inputs; the statement line and the memory view.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

#include "features/memory_table.h"
#include "window/memory_bar.h"
#include "window/remote_control_window.h"

namespace {

TDrive DriveOf(int key) {
  switch (key) {
    case Qt::Key_Up: return TDrive::Forward;
    case Qt::Key_Down: return TDrive::Reverse;
    case Qt::Key_Left: return TDrive::Left;
    default: return TDrive::Right;
  }
}

bool IsArrow(int key) {
  return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

}  // namespace

bool TRemoteControlWindow::Report(const TRemoteResult& result, const QString& done) {
  LabelStatus->setText(result.Done ? done : result.Reason);
  return result.Done;
}

void TRemoteControlWindow::OutputClick(int output, TOutputAction action) {
  static constexpr const char* kDone[] = {"forward", "reverse", "off", "floating"};
  Report(Control.Output(1 << output, action),
         QStringLiteral("Output %1 %2").arg(QChar(u'A' + output)).arg(kDone[int(action)]));
}

void TRemoteControlWindow::PowerChanged(int output) {
  const int power = SpinPower[size_t(output)]->value();
  Report(Control.Power(1 << output, power), QStringLiteral("Output %1 power %2").arg(QChar(u'A' + output)).arg(power));
}

void TRemoteControlWindow::StopAllClick() { Report(Control.StopAll(), "All outputs off, all tasks stopped"); }

void TRemoteControlWindow::SensorTypeChanged(int input) {
  const int type = ComboType[size_t(input)]->currentIndex();
  if (Report(Control.SensorType(input, type),
             QStringLiteral("Input %1: %2").arg(input + 1).arg(ComboType[size_t(input)]->currentText())))
    ComboMode[size_t(input)]->setCurrentIndex(TRemoteControl::DefaultSensorMode(type));
}

void TRemoteControlWindow::SensorModeChanged(int input) {
  QComboBox* mode = ComboMode[size_t(input)];
  Report(Control.SensorMode(input, mode->currentIndex()),
         QStringLiteral("Input %1: %2").arg(input + 1).arg(mode->currentText()));
}

void TRemoteControlWindow::LiveToggled(bool live) {
  if (!live) {
    Live->stop();
    return;
  }
  Live->setInterval(SpinInterval->value());
  Live->start();
  LiveTimer();
}

// A tick while another action holds the link waits for the next one; a brick that does not answer
// ends the live reading, which the user starts again.
void TRemoteControlWindow::LiveTimer() {
  static const QString kWaiting = QStringLiteral("Inputs wait: another action holds the link");
  const TLiveInputs inputs = Control.ReadInputs();
  if (inputs.Waiting) {
    LabelStatus->setText(kWaiting);
    return;
  }
  if (LabelStatus->text() == kWaiting) LabelStatus->setText("Inputs read live again");
  for (int input = 0; input < inputs.Readings.size(); ++input) ShowInput(input, inputs.Readings[input]);
  if (inputs.Readings.size() < 3) {
    CheckLive->setChecked(false);
    LabelStatus->setText(inputs.Reason);
  }
}

void TRemoteControlWindow::ShowInput(int input, const TInputReading& reading) {
  LabelValue[size_t(input)]->setText(
      QStringLiteral("value %1  raw %2  bool %3").arg(reading.Value).arg(reading.Raw).arg(reading.Boolean));
}

void TRemoteControlWindow::SoundClick() {
  Report(Control.Sound(ComboSound->currentIndex()), "Played " + ComboSound->currentText());
}

void TRemoteControlWindow::ToneClick() {
  Report(Control.Tone(SpinFrequency->value(), SpinDuration->value()),
         QStringLiteral("Played %1 Hz for %2/100 s").arg(SpinFrequency->value()).arg(SpinDuration->value()));
}

void TRemoteControlWindow::SlotClick() {
  if (Report(Control.SelectSlot(ComboSlot->currentIndex()), "Selected " + ComboSlot->currentText()))
    LabelSlot->setText("Selected: " + ComboSlot->currentText());
}

void TRemoteControlWindow::StartTaskClick() {
  Report(Control.StartTask(ComboTask->currentIndex()), "Started " + ComboTask->currentText());
}

void TRemoteControlWindow::StopTaskClick() {
  Report(Control.StopTask(ComboTask->currentIndex()), "Stopped " + ComboTask->currentText());
}

void TRemoteControlWindow::StopAllTasksClick() { Report(Control.StopAllTasks(), "All tasks stopped"); }

void TRemoteControlWindow::MessageClick() {
  Report(Control.Message(SpinMessage->value()), QStringLiteral("Sent message %1").arg(SpinMessage->value()));
}

void TRemoteControlWindow::ReadMessageClick() {
  QString reason;
  const std::optional<int16_t> message = Control.LastMessage(reason);
  if (message) LabelMessage->setText(QStringLiteral("Last message: %1").arg(*message));
  Report({message.has_value(), reason}, "Read the last message");
}

void TRemoteControlWindow::DisplayClick() {
  Report(Control.Display(ComboDisplay->currentIndex()), "The display shows " + ComboDisplay->currentText());
}

void TRemoteControlWindow::PowerDownClick() {
  Report(Control.PowerDown(SpinPowerDown->value()), "Power-down time " + SpinPowerDown->text());
}

void TRemoteControlWindow::RangeClick() {
  Report(Control.Range(ComboRange->currentIndex()), "Range " + ComboRange->currentText());
}

void TRemoteControlWindow::ClockClick() {
  const QTime now = QTime::currentTime();
  Report(Control.Clock(now), "Clock set to " + now.toString("HH:mm"));
}

void TRemoteControlWindow::BatteryClick() {
  QString reason;
  const std::optional<int> millivolts = Control.BatteryMillivolts(reason);
  if (millivolts) LabelBattery->setText(QStringLiteral("%1 V").arg(*millivolts / 1000.0, 0, 'f', 2));
  Report({millivolts.has_value(), reason}, "Read the battery");
}

// A line that does not check is not sent: its error shows as Check shows one, the faulty part
// selected. Every line entered is kept for Up and Down, a faulty one too, to be mended.
void TRemoteControlWindow::StatementEntered() {
  const QString line = EditStatements->text();
  if (line.trimmed().isEmpty()) return;
  History.Add(line);
  const TStatementCheck check = CheckStatementLine(line, UserStrings ? UserStrings() : QStringList());
  if (!check.Passed) {
    SelectStatementError(check);
    return;
  }
  if (Report(Control.Statements(check.Program), QStringLiteral("Carried out: %1").arg(line))) EditStatements->clear();
}

void TRemoteControlWindow::SelectStatementError(const TStatementCheck& check) {
  LabelStatus->setText(check.Message.isEmpty() ? QStringLiteral("The check did not pass") : check.Message);
  EditStatements->setFocus();
  EditStatements->setSelection(check.SelStart, check.SelLength);
}

// "Refresh" reads the memory map and the slot the brick has selected.
void TRemoteControlWindow::MemoryClick() { ReadMemory(true); }

// After a send the view follows quietly: the status line keeps the send's outcome.
void TRemoteControlWindow::ReadMemory(bool report) {
  QString reason;
  const std::optional<TBrickMemoryMap> map = Control.Memory(reason);
  if (!map) {
    if (report) LabelStatus->setText(reason.isEmpty() ? QStringLiteral("The RCX did not send its memory map") : reason);
    return;
  }
  ShowMemory(map);
  if (const std::optional<int16_t> slot = Control.SelectedSlot(reason);
      slot && *slot >= 0 && *slot < ComboSlot->count())
    LabelSlot->setText("Selected: " + ComboSlot->itemText(*slot));
  if (report) LabelStatus->setText("Memory read: " + FreeText(*map));
}

void TRemoteControlWindow::ShowMemory(const std::optional<TBrickMemoryMap>& map) {
  MemoryBar->ShowMap(map);
  MemoryText->setPlainText(map ? MemoryTable(*map).join(u'\n') : QString());
}

// One request per press and one per release: the keyboard's auto-repeat sends nothing.
void TRemoteControlWindow::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (!IsArrow(key) && key != Qt::Key_Space) return QWidget::keyPressEvent(event);
  event->accept();
  if (event->isAutoRepeat()) return;
  if (key == Qt::Key_Space) {
    HeldDriveKey = 0;
    StopAllClick();
    return;
  }
  HeldDriveKey = key;
  static constexpr const char* kDone[] = {"Driving forward", "Driving backward", "Turning left", "Turning right"};
  Report(Control.Drive(DriveOf(key)), kDone[int(DriveOf(key))]);
}

void TRemoteControlWindow::keyReleaseEvent(QKeyEvent* event) {
  const int key = event->key();
  if (!IsArrow(key) && key != Qt::Key_Space) return QWidget::keyReleaseEvent(event);
  event->accept();
  if (event->isAutoRepeat() || key != HeldDriveKey) return;
  HeldDriveKey = 0;
  Report(Control.Drive(TDrive::Stop), "Stopped A and C");
}

// A key still held when the window loses the focus would never send its release: A and C stop now.
void TRemoteControlWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || isActiveWindow() || HeldDriveKey == 0) return;
  HeldDriveKey = 0;
  Report(Control.Drive(TDrive::Stop), "Stopped A and C: the window lost the focus");
}

// The drive's label hands its keys to the window; Up and Down in the statement line recall earlier
// lines; the main window closing ends the live reading before the port is closed.
bool TRemoteControlWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Close) CheckLive->setChecked(false);
  if (watched == LabelDrive && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    event->type() == QEvent::KeyPress ? keyPressEvent(key) : keyReleaseEvent(key);
    return key->isAccepted();
  }
  if (watched != EditStatements || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Up) EditStatements->setText(History.Older(EditStatements->text()));
  else if (key->key() == Qt::Key_Down) EditStatements->setText(History.Newer());
  else return QWidget::eventFilter(watched, event);
  return true;
}
