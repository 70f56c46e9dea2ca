// The poll panel: reading one RCX value once or every PollInterval ms, and setting a variable.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <optional>
#include <stdexcept>

#include "base/on_exit.h"
#include "link/poll_tables.h"
#include "window/form_edit_program.h"

namespace {

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

bool HoldsItem(const QComboBox* list) { return ItemIndex(Items(list), list->currentText()) >= 0; }

}  // namespace

void TFormEditProgram::SpeedButtonPollClick() {
  // While an autopoll runs the lists are locked and show what is being polled: nothing to refresh.
  if (!Autopolling) ComboBoxSourceChange();
  if (!Panel2->isHidden()) Panel2->hide();
  SpeedButtonPoll->setChecked(true);
  Panel3->show();
}

void TFormEditProgram::Button2Click() {
  Panel3->hide();
  if (Autopolling) StopAutopoll();
  SpeedButtonPoll->setChecked(false);
}

void TFormEditProgram::ComboBoxSourceChange() {
  // Filling the number list from here is no choice of the user's.
  const QSignalBlocker quiet(ComboboxNumber);
  const int source = ItemIndex(Items(ComboBoxSource), ComboBoxSource->currentText());
  ComboboxNumber->clear();
  ComboboxNumber->clearEditText();
  if (source < 0) {
    Beep();
    return;
  }
  PollSource = source;
  ComboboxNumber->addItems(PollNumberItems(source));
  ComboboxNumber->setCurrentIndex(-1);
  ComboboxNumber->clearEditText();
}

void TFormEditProgram::ComboboxNumberChange() {
  const int number = ItemIndex(Items(ComboboxNumber), ComboboxNumber->currentText());
  if (number >= 0)
    PollNumber = number;
  else
    Beep();
}

// The same tests whether or not the lists are enabled (they are locked only while an autopoll runs,
// and then hold the choice it was started with); a locked list does not take the focus.
bool TFormEditProgram::PollSelectionValid() {
  if (!HoldsItem(ComboBoxSource)) {
    LinkWarningBox("Source not selected");
    if (ComboBoxSource->isEnabled()) ComboBoxSource->setFocus();
    return false;
  }
  if (!HoldsItem(ComboboxNumber)) {
    LinkWarningBox("Number not specified");
    if (ComboboxNumber->isEnabled()) ComboboxNumber->setFocus();
    return false;
  }
  return true;
}

// One Poll call through the link session, its value shown and "OnLine" ticked; false when the
// call raised an error.
bool TFormEditProgram::PollOnce() {
  const std::optional<int16_t> value =
      Link.Poll(static_cast<int16_t>(PollSource), static_cast<int16_t>(PollNumber));
  if (!value) return false;
  EditResult->setText(QString::number(*value));
  CheckBox3->setChecked(true);
  return true;
}

void TFormEditProgram::ButtonPollOnceClick() {
  if (Link.LinkBusy) {
    LinkErrorDialog("already occupied");
    return;
  }
  SetBusyCursor(crHourGlass);
  Link.HoldLink();
  TOnExit closing([this] {
    SetBusyCursor(crDefault);
    Link.ReleaseLink();
  });
  EditResult->clear();
  if (!PollSelectionValid() || PollOnce()) return;
  LinkWarningBox("Communication problem");
  Link.LinkBusy = false;
  CheckBox3->setChecked(false);
}

void TFormEditProgram::ButtonAutoPollClick() {
  SetBusyCursor(crHourGlass);
  TOnExit normal([this] { SetBusyCursor(crDefault); });
  if (Autopolling) {
    StopAutopoll();
    return;
  }
  if (!PollSelectionValid()) return;
  if (Link.LinkBusy) {
    LinkErrorDialog("already occupied");
    return;
  }
  if (!TestLink()) {
    LinkErrorDialog("communication problem");
    return;
  }
  Link.HoldLink();
  LabelAutopoll->show();
  Autopolling = true;
  for (QWidget* locked : std::initializer_list<QWidget*>{ComboBoxSource, ComboboxNumber, ButtonPollOnce, EditTime})
    locked->setEnabled(false);
  Timer3.start();
  ButtonAutoPoll->setText("Stop autopoll");
}

void TFormEditProgram::StopAutopoll() {
  LabelAutopoll->hide();
  for (QWidget* unlocked : std::initializer_list<QWidget*>{ComboBoxSource, ComboboxNumber, EditTime})
    unlocked->setEnabled(true);
  Autopolling = false;
  ButtonAutoPoll->setText("Autopoll");
  ButtonPollOnce->setEnabled(true);
  Timer3.stop();
  Link.ReleaseLink();
}

void TFormEditProgram::Timer3Timer() {
  if (!Autopolling || Link.PollRunning || Link.Calls.Busy()) return;  // dropped, not queued
  if (PollOnce()) return;
  Timer3.stop();
  LinkWarningBox("Communication problem");
  StopAutopoll();
  CheckBox3->setChecked(false);
  Link.LinkBusy = false;
}

void TFormEditProgram::RefuseBadField(QLineEdit* field, const QString& warning) {
  LinkWarningBox(warning);
  if (field->isEnabled()) field->setFocus();
}

void TFormEditProgram::EditTimeExit() {
  int32_t time = 0;
  if (!TextToInteger(EditTime->text(), time) || time < 1) {
    RefuseBadField(EditTime, "Time entry wrong");
    return;
  }
  PollInterval = time;
  Timer3.setInterval(time);
}

void TFormEditProgram::EditEntryExit() {
  int32_t entry = 0;
  if (!TextToInteger(EditEntry->text(), entry)) RefuseBadField(EditEntry, "Variable entry wrong");
}

void TFormEditProgram::ButtonSetVarClick() {
  if (!PollSelectionValid()) return;
  if (PollSource != 0) {
    LinkWarningBox("No variable selected");
    if (ComboBoxSource->isEnabled()) ComboBoxSource->setFocus();
    return;
  }
  int32_t entry = 0;
  // The conversion error goes to the general error report, and nothing is sent.
  if (!TextToInteger(EditEntry->text(), entry))
    throw std::invalid_argument(("'" + EditEntry->text() + "' is not a valid integer value").toStdString());
  // Variable PollNumber, constant source (CON), the entry's low 16 bits.
  if (!Link.SetVar(static_cast<int16_t>(PollNumber), static_cast<int16_t>(entry)))
    LinkWarningBox("Transmission did not work - Check the communication");
}
