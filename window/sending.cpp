// "Se&nd": the window's side of the link session's send. The session refuses, sends and closes;
// the window shows its refusals and steps, the busy pointer, ListBox1 following the records and
// the progress strip under the editors.

#include <QCheckBox>
#include <QElapsedTimer>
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

// How a send ended, as the strip says it once the send is over.
QString SendEnd(const TSendResult& result, std::chrono::milliseconds took) {
  const QString time = Seconds(took);
  if (result.End == TSendEnd::Refused) return QStringLiteral("Not sent: %1").arg(result.Refusal);
  if (result.End == TSendEnd::Stopped)
    return QStringLiteral("Send stopped by a transfer error (code %1) after %2")
        .arg(result.LastDownloadError)
        .arg(time);
  if (result.DownloadsFailed > 0)
    return QStringLiteral("Sent in %1, but %2 of %3 blocks failed")
        .arg(time)
        .arg(result.DownloadsFailed)
        .arg(result.DownloadsDone + result.DownloadsFailed);
  return QStringLiteral("Sent in %1").arg(time);
}

}  // namespace

void TFormEditProgram::Download1Click() {
  QElapsedTimer clock;
  clock.start();
  const TSendResult result = Session.Send(Checker.Program, {.Checked = CheckBox1->isChecked()});
  // A send started from inside this one has already said how it ended.
  if (result.End != TSendEnd::TakenOver) ShowSendEnd(result, std::chrono::milliseconds(clock.elapsed()));
  FollowSent(result);
}

void TFormEditProgram::ShowSendEnd(const TSendResult& result, std::chrono::milliseconds took) {
  LabelSendProgress->setText(SendEnd(result, took));
  LabelSendProgress->show();
  StripShowsSendEnd = true;
}

void TFormEditProgram::ClearSendEnd() {
  if (!StripShowsSendEnd) return;
  StripShowsSendEnd = false;
  LabelSendProgress->hide();
}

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
  StripShowsSendEnd = false;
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
