// "Se&nd": one call on the brick control per checked record, and the download-done handler that
// ticks "Downloaded" or stops the send after a transfer error.

#include <QCheckBox>
#include <algorithm>

#include "link/on_exit.h"
#include "link/send_program.h"
#include "window/form_edit_program.h"

void TFormEditProgram::Download1Click() {
  if (LinkBusy) {
    LinkErrorDialog("already occupied");
    return;
  }
  // The closing steps, on every way out from here on, a control error included.
  TOnExit closing([this] {
    SetBusyCursor(crDefault);
    Timer2.start();
    LinkBusy = false;
  });
  if (!TestLink()) {
    LinkErrorDialog("RCX not online");
    return;
  }
  PauseWatchdog();
  SetBusyCursor(crHourGlass);
  if (!CheckBox1->isChecked()) {
    LinkErrorDialog("First check and compile");
    return;
  }
  LinkBusy = true;
  StopSending = false;
  CheckBox3->setChecked(true);

  // A download-done event may arrive inside any call. A transfer error sets StopSending; a send
  // started inside a call (while the error box was open) takes over, and this one must not go on
  // nor overwrite the "Downloaded" that the later send left.
  const int run = ++SendRun;
  const TCommandList& program = Checker.Program;
  for (int i = 0; i < std::clamp(program.CommandCount, 0, MaxCommandRecords); ++i) {
    if (run != SendRun) return;
    if (StopSending) {
      CheckBox2->setChecked(false);
      return;
    }
    SendRecord(*Spirit1, program.CommandList[i]);
  }
}

void TFormEditProgram::Spirit1DownloadDone(int16_t ErrorCode, int16_t DownloadNo) {
  if (StopSending) {
    CheckBox2->setChecked(false);
    LinkBusy = false;
    return;
  }
  if (ErrorCode == 0) {
    CheckBox2->setChecked(true);
    Spirit1->PlaySystemSound(2);
    return;
  }
  Beep();
  CheckBox2->setChecked(false);
  LinkBusy = false;
  StopSending = true;
  LinkErrorDialog("An error occured while transmitting task " + QString::number(DownloadNo));
}
