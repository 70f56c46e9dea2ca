// The watch window and the main window's "Watch..." item that opens it.

#include "window/watch_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "window/form_edit_program.h"
#include "window/application.h"
#include "window/watch_chart.h"
#include "window/window_frame.h"

namespace {

constexpr int kLongestInterval = 600000;  // ms; ten minutes between rounds is as slow as it gets
constexpr int kWaitForUploadMs = 20;      // a poll due during an upload or another call looks again this often
// Packs a source into the one int that a list item carries as its user data, and KeySource takes
// it apart again. Source 9 with Number 3 gives 9 * 256 + 3 = 2307, and 2307 / 256 = 9, 2307 % 256
// = 3. The round trip holds only while Source is not negative and Number lies in 0 to 255.
int SourceKey(TWatchSource source) { return source.Source * 256 + source.Number; }
TWatchSource KeySource(int key) { return {int16_t(key / 256), int16_t(key % 256)}; }

}  // namespace

// The window is made at the first click and reused afterwards. Closing it merely hides it, so its
// ticks, record and datalog are still there when it is opened again.
void TFormEditProgram::Watch1Click() {
  if (!WatchWindow) WatchWindow = new TWatchWindow(std::make_unique<TSessionWatchLink>(Session), this);
  WatchWindow->show();
  WatchWindow->raise();
  WatchWindow->activateWindow();
}

// ---- the window

TWatchWindow::TWatchWindow(std::unique_ptr<TWatchLink> link, QWidget* parent)
    : QWidget(parent, Qt::Window), Hold(std::move(link)) {
  setWindowTitle("Watch");
  setAttribute(Qt::WA_QuitOnClose, false);  // the main window alone decides when the program ends
  BuildControls();
  // Both timers are single shot and are restarted by their own handlers, so the next step is timed
  // from the end of the one before, however long a call to the brick takes.
  Stepper = new QTimer(this);
  Stepper->setSingleShot(true);
  connect(Stepper, &QTimer::timeout, this, &TWatchWindow::StepTimer);
  UploadStepper = new QTimer(this);
  UploadStepper->setSingleShot(true);
  connect(UploadStepper, &QTimer::timeout, this, &TWatchWindow::UploadTimer);
  // Needs the controls built above. With nothing ticked yet it sets the spin box's minimum and the
  // label below it, and gives the live chart its first, empty set of lines.
  SourcesChanged();
  ShowStatus();
  // The outer size, or the screen's free area where that is smaller (a large scale).
  KeepOuterSize(this, QSize(920, 560));
  // Lets eventFilter see the parent's Close event.
  if (parent) parent->installEventFilter(this);
}

TWatchWindow::~TWatchWindow() = default;

void TWatchWindow::BuildControls() {
  ListSources = new QListWidget;
  for (TWatchSource source : WatchableSources()) {
    auto* item = new QListWidgetItem(WatchSourceName(source), ListSources);
    // Without the selectable flag a row can be ticked but not highlighted, so the tick is the only
    // state a row has.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, SourceKey(source));
  }
  ListSources->setFixedWidth(190);
  SpinInterval = new QSpinBox;
  // The lower end is provisional: ShowMinimum moves it with the number of ticked values and the
  // measured round trip.
  SpinInterval->setRange(1, kLongestInterval);
  SpinInterval->setSuffix(" ms");
  SpinInterval->setValue(kDefaultWatchInterval);
  LabelMinimum = new QLabel;
  LabelMinimum->setWordWrap(true);
  LabelRaised = new QLabel;
  LabelRaised->setWordWrap(true);
  LabelRaised->hide();
  ButtonWatch = new QPushButton("Start");
  ButtonUpload = new QPushButton("Upload datalog");
  ButtonExport = new QPushButton("Export CSV...");
  ChartLive = new TWatchChart("s");
  ChartDatalog = new TWatchChart("entry", 1);
  Tabs = new QTabWidget;
  Tabs->addTab(ChartLive, "Live");
  Tabs->addTab(ChartDatalog, "Datalog");
  LabelStatus = new QLabel;

  auto* controls = new QVBoxLayout;
  controls->addWidget(new QLabel("Watch:"));
  controls->addWidget(ListSources, 1);
  controls->addWidget(new QLabel("Interval:"));
  controls->addWidget(SpinInterval);
  controls->addWidget(LabelRaised);
  controls->addWidget(LabelMinimum);
  for (QPushButton* button : {ButtonWatch, ButtonUpload, ButtonExport}) controls->addWidget(button);
  auto* top = new QHBoxLayout;
  top->addLayout(controls);
  top->addWidget(Tabs, 1);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(top, 1);
  whole->addWidget(LabelStatus);

  // The signals are connected after the list and the spin box are filled, so building them
  // triggers no handler. The default interval therefore does not reach the sampler from here;
  // ButtonWatchClick hands it over at the start.
  connect(ListSources, &QListWidget::itemChanged, this, &TWatchWindow::SourcesChanged);
  connect(SpinInterval, &QSpinBox::valueChanged, this, [this](int ms) {
    Sampler.SetInterval(ms);
    if (Raising) return;
    LabelRaised->clear();  // the user chose the interval since
    LabelRaised->hide();
  });
  connect(ButtonWatch, &QPushButton::clicked, this, &TWatchWindow::ButtonWatchClick);
  connect(ButtonUpload, &QPushButton::clicked, this, &TWatchWindow::ButtonUploadClick);
  connect(ButtonExport, &QPushButton::clicked, this, &TWatchWindow::ButtonExportClick);
}

// Returns the sources in list order, rebuilt from the key in each item's user data rather than
// from its text.
std::vector<TWatchSource> TWatchWindow::TickedSources() const {
  std::vector<TWatchSource> ticked;
  for (int i = 0; i < ListSources->count(); ++i)
    if (ListSources->item(i)->checkState() == Qt::Checked)
      ticked.push_back(KeySource(ListSources->item(i)->data(Qt::UserRole).toInt()));
  return ticked;
}

// Changing the check state emits itemChanged, so SourcesChanged runs just as after a click. A
// source that is not in the list changes nothing.
void TWatchWindow::Tick(TWatchSource source, bool ticked) {
  for (int i = 0; i < ListSources->count(); ++i)
    if (ListSources->item(i)->data(Qt::UserRole).toInt() == SourceKey(source))
      ListSources->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TWatchWindow::SourcesChanged() {
  ShowMinimum();
  ShowLive();
}

// The wire's shortest interval until a poll's round trip was measured, then the measured one when
// it is longer; the interval is raised to it, and the label says so and why.
void TWatchWindow::ShowMinimum() {
  const int count = static_cast<int>(TickedSources().size());
  const int shortest = Sampler.ShortestInterval(count);
  // Kept because setMinimum lifts a value that lies below the new minimum. With 100 in the box and
  // a new minimum of 250 the box goes to 250, and the notice reads from 100 ms to 250 ms. A
  // falling minimum leaves the value alone.
  const int before = SpinInterval->value();
  Raising = true;
  if (SpinInterval->minimum() != std::max(1, shortest)) SpinInterval->setMinimum(std::max(1, shortest));
  Raising = false;
  if (SpinInterval->value() > before)
    LabelRaised->setText(
        QStringLiteral("Interval raised from %1 ms to %2 ms: the link allows no shorter, for the reason below")
            .arg(before)
            .arg(SpinInterval->value()));
  // Visibility follows the text, not this call's outcome: a notice from an earlier raise stays up
  // through later polls until the user changes the interval.
  LabelRaised->setVisible(!LabelRaised->text().isEmpty());
  const QString values = count == 1 ? QString("1 value") : QString::number(count) + " values";
  QString why;
  if (count == 0)
    why = "No value ticked";
  else if (shortest > MinimumWatchInterval(count))
    why = QStringLiteral("Shortest for %1: %2 ms, as one poll takes %3 ms")
              .arg(values)
              .arg(shortest)
              .arg(Sampler.RoundTripMs());
  else
    why = QStringLiteral("Shortest for %1 at 2400 baud: %2 ms").arg(values).arg(shortest);
  LabelMinimum->setText(why);
}

// One button starts, pauses and resumes. The ticks are checked before the link is claimed, so a
// refusal for want of ticks leaves the link untouched.
void TWatchWindow::ButtonWatchClick() {
  if (Hold.Watching()) {
    StopWatching("Resume");
    return;
  }
  if (Hold.Stepping()) return;  // paused inside the poll that is still under way
  const std::vector<TWatchSource> ticked = TickedSources();
  if (ticked.empty()) return Refuse("Tick the values to watch first.");
  if (!Hold.StartWatch()) return Refuse("already occupied");
  Sampler.SetSources(ticked);
  Sampler.SetInterval(SpinInterval->value());
  // The ticks stay fixed while watching, so the sources given to the sampler and those ShowLive
  // reads from the list remain the same.
  ListSources->setEnabled(false);
  ButtonWatch->setText("Pause");
  ShowStatus();
  // A zero delay runs the first poll from the event loop, after this click handler has returned.
  Stepper->start(0);
}

// Watching ends first, which is what StepTimer tests once its call returns. If a poll is under way
// the link cannot be given back here, and StepTimer does it instead.
void TWatchWindow::StopWatching(const QString& caption) {
  Hold.StopWatch();
  Stepper->stop();
  ListSources->setEnabled(true);
  ButtonWatch->setText(caption);
  if (!Hold.Stepping()) GiveLinkBack();  // else once the poll under way is over
}

void TWatchWindow::GiveLinkBack() {
  Sampler.Pause();
  // The watch and an upload can share the hold, so the end of the watch alone need not free the
  // link.
  Hold.ReleaseIfIdle();
  ShowStatus();
}

// Makes one poll per firing, redraws, and then sets the timer for the next one. The watch may be
// paused or the window closed while the call or LetInputIn runs, so the state is tested again
// before anything is scheduled.
void TWatchWindow::StepTimer() {
  if (!Hold.Watching()) return;
  // Polls go on after the upload, or after the call under way (a SetVar of the main window).
  if (!Hold.MayPoll()) return Stepper->start(kWaitForUploadMs);
  int wait = 0;
  try {
    wait = Hold.Call([this](TSpirit& brick) { return Sampler.Step(brick); });
  } catch (const std::exception& error) {  // beyond the brick not answering: the watch stops, saying why
    StopWatching("Resume");
    // Set after StopWatching, whose own ShowStatus would otherwise replace the error with the
    // ordinary status.
    LabelStatus->setText(QString::fromUtf8(error.what()));
    return;
  }
  ShowLive();
  // The poll may have measured a longer round trip, which can raise the minimum and with it the
  // interval.
  ShowMinimum();
  LetInputIn();
  if (!Hold.Watching()) return GiveLinkBack();
  ShowStatus();
  if (!Stepper->isActive()) Stepper->start(wait);  // a resume meanwhile started its own round
}

// The user's input held during the call that just ended goes in now, before the next call: when
// one call follows another at once, the event loop would otherwise never let it in.
void TWatchWindow::LetInputIn() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Starts an upload, also beside a running watch. The reader is reset so that no entries of an
// earlier, broken-off upload remain, and the button stays disabled until EndUpload.
void TWatchWindow::ButtonUploadClick() {
  if (!Hold.StartUpload()) return Refuse("already occupied");
  Reader = {};
  ButtonUpload->setEnabled(false);
  DatalogNote = "Reading the datalog...";
  ShowStatus();
  Hold.Brick().BeginUserAction();
  UploadStepper->start(0);
}

// Reads one part of the datalog per firing and restarts itself at once while there is more, so the
// event loop runs between parts.
void TWatchWindow::UploadTimer() {
  if (!Hold.Uploading()) return;
  if (!Hold.MayRead()) return UploadStepper->start(kWaitForUploadMs);
  bool more = false;
  try {
    more = Hold.Call([this](TSpirit& brick) { return Reader.ReadNext(brick); });
  } catch (const std::exception& error) {
    return EndUpload("The RCX did not send its datalog. " + QString::fromUtf8(error.what()));
  }
  LetInputIn();
  if (!Hold.Uploading()) return Hold.ReleaseIfIdle();  // the window closed while that part was read
  if (more) {
    DatalogNote =
        QStringLiteral("Reading the datalog: %1 of %2 entries.").arg(Reader.Entries.size()).arg(Reader.Total());
    ShowStatus();
    return UploadStepper->start(0);
  }
  // The entries are taken over only when the reading is complete; after a failure or a close the
  // previous datalog stays in place for the chart and the export.
  Datalog = std::move(Reader.Entries);
  ShowDatalog();
  Tabs->setCurrentWidget(ChartDatalog);
  EndUpload(Datalog.empty() ? QString("The RCX holds no datalog entries.")
                            : QStringLiteral("Datalog: %1 entries.").arg(Datalog.size()));
}

// The common end of an upload, whether finished, failed or cut short by closing. The text is kept
// in DatalogNote, so it stays behind the watch's status until the next upload.
void TWatchWindow::EndUpload(const QString& status) {
  Hold.EndUpload();
  UploadStepper->stop();
  ButtonUpload->setEnabled(true);
  DatalogNote = status;
  ShowStatus();
}

void TWatchWindow::ButtonExportClick() {
  const bool datalog = Tabs->currentWidget() == ChartDatalog;
  // The text is built before the dialog opens. A watch goes on polling while the dialog is up, and
  // what arrives then is not in the export.
  const QByteArray csv = datalog ? DatalogCsv(Datalog) : RecordCsv(Sampler.Record);
  QFileDialog dialog(this, datalog ? "Export datalog" : "Export watch record");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter("CSV files (*.csv)");
  dialog.setDefaultSuffix("csv");
  if (!LastExportPath.isEmpty()) dialog.selectFile(LastExportPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // Remembered before saving, so the next export proposes this path even if the save fails.
  LastExportPath = dialog.selectedFiles().constFirst();
  const QString error = SaveCsv(LastExportPath, csv);
  if (error.isEmpty())
    LabelStatus->setText("Saved " + LastExportPath);
  else
    QMessageBox::warning(this, "Error", error);
}

// Draws the values ticked now, not those last polled, so ticking while paused changes the picture
// at once.
void TWatchWindow::ShowLive() { ChartLive->SetLines(LiveLines(TickedSources(), Sampler.Record)); }

void TWatchWindow::ShowDatalog() { ChartDatalog->SetLines(DatalogLines(Datalog)); }

// What the watch is doing, followed by the last word on the datalog.
void TWatchWindow::ShowStatus() {
  // Cleared first, so that the reason for an earlier silence does not outlast it.
  LabelStatus->setToolTip({});
  QString text;
  if (Hold.Watching() && Sampler.Silent()) {
    text = "The RCX stopped answering; the watch goes on asking.";
    LabelStatus->setToolTip(Sampler.SilenceReason());
  } else if (Hold.Watching()) {
    const size_t count = Sampler.Sources().size();
    text = QStringLiteral("Watching %1 every %2 ms.")
               .arg(count == 1 ? QString("1 value") : QString::number(count) + " values")
               .arg(Sampler.Interval());
  } else if (!Sampler.Record.Lines.empty()) {
    text = "Paused.";
  } else if (DatalogNote.isEmpty()) {
    text = "Tick the values to watch, then Start.";
  }
  // Joins whichever parts exist: "Paused." and "Datalog: 12 entries." become "Paused. Datalog: 12
  // entries.", and with no watch status the note stands alone.
  LabelStatus->setText(DatalogNote.isEmpty() ? text : text.isEmpty() ? DatalogNote : text + " " + DatalogNote);
}

// The message lasts only until the next ShowStatus, which during a watch comes with the next poll.
void TWatchWindow::Refuse(const QString& text) {
  LabelStatus->setText(text);
  SystemBeep();
}

void TWatchWindow::closeEvent(QCloseEvent* event) {
  // The upload ends before the watch, so that it no longer counts as a user of the link when
  // StopWatching tries to release it.
  if (Hold.Uploading()) EndUpload("The datalog was not read to the end.");
  if (Hold.Watching()) StopWatching("Resume");
  event->accept();
}

bool TWatchWindow::eventFilter(QObject* watched, QEvent* event) {
  // The filter runs before the parent handles its own Close event, so the watch and the upload are
  // ended first. The event is then passed on, and the parent closes as usual.
  if (watched == parentWidget() && event->type() == QEvent::Close) close();
  return QWidget::eventFilter(watched, event);
}
