// "Se&nd": the documented steps around the link session's send loop, and the download-done
// handler that the session answers; ListBox1 follows the records as they go out.

#include <QCheckBox>
#include <QListWidget>

#include "base/on_exit.h"
#include "window/form_edit_program.h"

void TFormEditProgram::Download1Click() {
  if (Link.LinkBusy) {
    LinkErrorDialog("already occupied");
    return;
  }
  // The closing steps, on every way out from here on, a control error included.
  TOnExit closing([this] {
    SetBusyCursor(crDefault);
    Link.Timer2.start();
    Link.LinkBusy = false;
  });
  if (!TestLink()) {
    LinkErrorDialog("RCX not online");
    return;
  }
  if (!Link.FirmwareAdvice.isEmpty()) {  // the brick would refuse every download
    LinkErrorDialog(Link.FirmwareAdvice);
    return;
  }
  Link.PauseWatchdog();
  SetBusyCursor(crHourGlass);
  if (!CheckBox1->isChecked()) {
    LinkErrorDialog("First check and compile");
    return;
  }
  Link.BeginSend();
  CheckBox3->setChecked(true);
  // Once the records are out, ListBox1 shows the code as the check left it, from its first line.
  TOnExit checkedView([this] { ListBox1->scrollToTop(); });
  Link.SendRecords(Checker.Program);
}

// One line high, ListBox1 follows the send record by record, so the user sees how far it got.
void TFormEditProgram::ShowRecordSending(int index, int) {
  if (QListWidgetItem* line = ListBox1->item(index)) ListBox1->scrollToItem(line, QAbstractItemView::PositionAtTop);
}

void TFormEditProgram::Spirit1DownloadDone(int16_t ErrorCode, int16_t DownloadNo) {
  Link.DownloadDone(ErrorCode, DownloadNo);
}
