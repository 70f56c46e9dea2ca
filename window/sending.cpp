// "Se&nd": the window's side of the link session's send. The session refuses, sends and closes;
// the window shows its refusals and steps, the busy pointer, ListBox1 following the records and
// the progress strip under the editors.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

#include "window/form_edit_program.h"

namespace {

QString Seconds(std::chrono::milliseconds time) {
  const auto seconds = (time.count() + 999) / 1000;
  if (seconds == 0) return QStringLiteral("under 1 s");
  return seconds < 60 ? QStringLiteral("%1 s").arg(seconds)
                      : QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

}  // namespace

void TFormEditProgram::Download1Click() { Link.Send(Checker.Program, {.Checked = CheckBox1->isChecked()}); }

void TFormEditProgram::ShowSendStep(TSendStep step) {
  switch (step) {
    case TSendStep::Working: SetBusyCursor(crHourGlass); break;
    case TSendStep::Sending: CheckBox3->setChecked(true); break;
    // Once the records are out, ListBox1 shows the code as the check left it, from its first line.
    case TSendStep::RecordsDone: ListBox1->scrollToTop(); break;
    case TSendStep::Ended:
      SetBusyCursor(crDefault);
      LabelSendProgress->hide();
      break;
  }
}

// One line high, ListBox1 follows the send record by record, so the user sees how far it got.
void TFormEditProgram::ShowRecordSending(int index, int) {
  if (QListWidgetItem* line = ListBox1->item(index)) ListBox1->scrollToItem(line, QAbstractItemView::PositionAtTop);
}

// The strip under the editors says how far the send is until it ends.
void TFormEditProgram::ShowSendProgress(const TSendProgress& progress) {
  QString text = QStringLiteral("Sending: %1 of %2 records").arg(progress.RecordsSent).arg(progress.Records);
  if (progress.Blocks > 0) text += QStringLiteral(", %1 of %2 blocks").arg(progress.BlocksSent).arg(progress.Blocks);
  text += QStringLiteral(", about %1 left").arg(Seconds(progress.TimeLeft));
  LabelSendProgress->setText(text);
  LabelSendProgress->show();
}

// The session has judged the control's event: "Downloaded" follows it, and a transfer error that
// stopped the send is told with one beep.
void TFormEditProgram::Spirit1DownloadDone(const TDownloadJudgement& done) {
  CheckBox2->setChecked(done.Downloaded);
  if (!done.Stopped) return;
  Beep();
  QString text = "An error occured while transmitting task " + QString::number(done.DownloadNo);
  if (!done.Why.isEmpty()) text += "\n" + done.Why;
  LinkErrorDialog(text);
}
