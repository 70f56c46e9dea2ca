// The poll panel: reading one RCX value once or by the link session's autopoll, and setting a
// variable. The choice, the autopoll and the order of every refusal are the session's; the panel
// paints them.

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
  if (!Session.Autopolling()) ComboBoxSourceChange();
  if (!Panel2->isHidden()) Panel2->hide();
  SpeedButtonPoll->setChecked(true);
  Panel3->show();
}

void TFormEditProgram::Button2Click() {
  Panel3->hide();
  Session.StopAutopoll();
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
  Session.ChoosePollSource(source);
  ComboboxNumber->addItems(PollNumberItems(source));
  ComboboxNumber->setCurrentIndex(-1);
  ComboboxNumber->clearEditText();
}

void TFormEditProgram::ComboboxNumberChange() {
  const int number = ItemIndex(Items(ComboboxNumber), ComboboxNumber->currentText());
  if (number >= 0)
    Session.ChoosePollNumber(number);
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

void TFormEditProgram::ShowPolledValue(int16_t value) {
  EditResult->setText(QString::number(value));
  CheckBox3->setChecked(true);
}

// The busy pointer shows from the moment the session holds the link until it gives it back.
void TFormEditProgram::ButtonPollOnceClick() {
  TOnExit normal([this] { SetBusyCursor(crDefault); });
  const auto chosen = [this] {
    SetBusyCursor(crHourGlass);
    EditResult->clear();
    return PollSelectionValid();
  };
  Session.PollOnce(chosen, [this](const TPollOnceResult& poll) { ShowPollOnce(poll); });
}

void TFormEditProgram::ShowPollOnce(const TPollOnceResult& poll) {
  switch (poll.End) {
    case TPollEnd::Occupied: LinkErrorDialog("already occupied"); break;
    case TPollEnd::NotChosen: break;
    case TPollEnd::Polled: ShowPolledValue(poll.Value); break;
    case TPollEnd::Failed:
      LinkWarningBox("Communication problem");
      CheckBox3->setChecked(false);
      break;
  }
}

void TFormEditProgram::ButtonAutoPollClick() {
  SetBusyCursor(crHourGlass);
  TOnExit normal([this] { SetBusyCursor(crDefault); });
  if (Session.Autopolling()) {
    Session.StopAutopoll();
    return;
  }
  if (!PollSelectionValid()) return;
  switch (Session.BeginAutopoll()) {
    case TAutopollStart::Occupied: LinkErrorDialog("already occupied"); return;
    case TAutopollStart::LinkDown: LinkErrorDialog("communication problem"); return;
    case TAutopollStart::Started: break;
  }
  LabelAutopoll->show();
  for (QWidget* locked : std::initializer_list<QWidget*>{ComboBoxSource, ComboboxNumber, ButtonPollOnce, EditTime})
    locked->setEnabled(false);
  ButtonAutoPoll->setText("Stop autopoll");
}

void TFormEditProgram::ShowAutopollStopped() {
  LabelAutopoll->hide();
  for (QWidget* unlocked : std::initializer_list<QWidget*>{ComboBoxSource, ComboboxNumber, EditTime})
    unlocked->setEnabled(true);
  ButtonAutoPoll->setText("Autopoll");
  ButtonPollOnce->setEnabled(true);
}

void TFormEditProgram::ShowAutopollFailed() {
  LinkWarningBox("Communication problem");
  CheckBox3->setChecked(false);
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
  Session.SetPollInterval(time);
}

void TFormEditProgram::EditEntryExit() {
  int32_t entry = 0;
  if (!TextToInteger(EditEntry->text(), entry)) RefuseBadField(EditEntry, "Variable entry wrong");
}

void TFormEditProgram::ButtonSetVarClick() {
  switch (Session.SetChosenVar([this] { return PollSelectionValid(); }, EditEntry->text())) {
    case TSetVarEnd::NotChosen:
    case TSetVarEnd::Set: break;
    case TSetVarEnd::NoVariable:
      LinkWarningBox("No variable selected");
      if (ComboBoxSource->isEnabled()) ComboBoxSource->setFocus();
      break;
    // The conversion error goes to the general error report, and nothing is sent.
    case TSetVarEnd::BadEntry:
      throw std::invalid_argument(("'" + EditEntry->text() + "' is not a valid integer value").toStdString());
    case TSetVarEnd::NotTaken: LinkWarningBox("Transmission did not work - Check the communication"); break;
  }
}
