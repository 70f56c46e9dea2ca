// The watch window in the real main window, with the tower driver and the simulated brick on a
// pseudo-terminal on port 2: opened from the Project menu beside a usable main window, the
// interval's minimum, watching while holding the link (a send, a poll and a link test are told
// "already occupied", the watchdog waits), pause and closing giving it back, a watch refused
// while an autopoll holds the link, a silent brick's gap, and the datalog drawn and exported.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "sim/pty_brick.h"
#include "tests/support/window_on_brick.h"
#include "tests/window/file_test_support.h"
#include "window/form_edit_program.h"
#include "window/watch_chart.h"
#include "window/watch_window.h"

namespace {

constexpr TWatchSource Sensor1{9, 0}, Variable0{0, 0}, Timer1{1, 0};

size_t Arrived(const TWatchWindow& watch, TWatchSource source) {
  const TWatchLine* line = watch.Sampler.Record.Line(source);
  if (!line) return 0;
  return std::count_if(line->Samples.begin(), line->Samples.end(), [](const TWatchSample& s) { return s.Arrived; });
}

}  // namespace

class TstWatchWindow : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TFormEditProgram> Window;
  QStringList Boxes;  // every message box, "kind: text", answered with OK
  TBoxAnswerer Answerer{Boxes};

  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick(std::forward<F>(fn));
  }

  TWatchWindow* OpenWatch() {
    Window->Watch1->trigger();
    return Window->WatchWindow.data();
  }

  // Opens the watch, ticks the values and starts watching.
  TWatchWindow* Watch(std::initializer_list<TWatchSource> sources) {
    TWatchWindow* watch = OpenWatch();
    for (TWatchSource source : sources) watch->Tick(source, true);
    watch->ButtonWatch->click();
    return watch;
  }

 private slots:
  void init() {
    Answerer.Start();
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
    const QString path = QString::fromStdString(Brick->SlavePath());
    QVERIFY(OpenWindow(Window, TowerOnPort(2, path)));
    QVERIFY(Window->CheckBox3->isChecked());  // start-up found the brick
  }

  void cleanup() {
    Window.reset();  // a watch still running is stopped with it
    Brick.reset();
    Answerer.Stop();
  }

  void OpensBesideAUsableMainWindowWithTheLinesMinimumInterval() {
    TWatchWindow* watch = OpenWatch();
    QVERIFY(watch && watch->isVisible());
    QVERIFY(watch->isWindow() && !watch->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(watch->ListSources->count(), 50);  // 32 variables, 9 sensor values, 4 timers, 3 motors, watch, message
    QCOMPARE(watch->SpinInterval->value(), 250);
    QCOMPARE(watch->LabelMinimum->text(), QString("No value ticked"));
    for (TWatchSource source : {Sensor1, Variable0, Timer1}) watch->Tick(source, true);
    QCOMPARE(watch->LabelMinimum->text(), QString("Shortest for 3 values at 2400 baud: 303 ms"));
    QCOMPARE(watch->SpinInterval->value(), 303);  // raised to what the line allows, and said so
    QVERIFY(!watch->LabelRaised->isHidden());
    QCOMPARE(watch->LabelRaised->text(),
             QString("Interval raised from 250 ms to 303 ms: the link allows no shorter, for the reason below"));
    watch->Tick(Timer1, false);
    QCOMPARE(watch->SpinInterval->minimum(), 202);
    QCOMPARE(watch->SpinInterval->value(), 303);
    watch->SpinInterval->setValue(400);  // the user's own choice: the note goes
    QVERIFY(watch->LabelRaised->isHidden());
    // The main window goes on editing and checking meanwhile.
    QTest::keyClicks(Window->Memo1, "PlaySystemSound(1)");
    Window->Check1Click();
    QVERIFY(Window->CheckBox1->isChecked());
    QVERIFY(!Window->Session.Busy());
    // Opening it again shows the same window with its ticks.
    QCOMPARE(OpenWatch(), watch);
    QCOMPARE(watch->TickedSources(), (std::vector<TWatchSource>{Variable0, Sensor1}));
  }

  void WatchingHoldsTheLinkUntilPausedOrClosed() {
    OnBrick([](TSimBrick& b) {
      b.Rcx.Variables[0] = 77;
      b.Rcx.Sensors[0].Value = 512;
    });
    TWatchWindow* watch = Watch({Sensor1, Variable0});
    QVERIFY(watch->Watching());
    QTRY_VERIFY_WITH_TIMEOUT(Arrived(*watch, Sensor1) >= 3 && Arrived(*watch, Variable0) >= 3, 5000);
    QVERIFY(Window->Session.Busy());
    QVERIFY(!Window->Session.WatchdogRunning() && !Window->Session.RearmPending());
    QCOMPARE(watch->ButtonWatch->text(), QString("Pause"));
    QCOMPARE(watch->LabelStatus->text(), QString("Watching 2 values every 250 ms."));
    const std::vector<TChartLine>& lines = watch->ChartLive->Lines();
    QCOMPARE(lines.size(), size_t(2));
    QCOMPARE(lines[0].Name + " " + lines[0].Current, QString("Variable 0 77"));
    QCOMPARE(lines[1].Name + " " + lines[1].Current, QString("Sensor 1 value 512"));

    // Each link action of the main window is told, as during an autopoll.
    Window->Download1->trigger();
    Window->ButtonPollOnceClick();
    Window->SpeedButtonInitClick();
    QCOMPARE(Boxes, QStringList({"error: already occupied", "error: already occupied", "error: already occupied"}));
    QVERIFY(watch->Watching() && Window->Session.Busy());

    watch->ButtonWatch->click();  // "Pause"
    QVERIFY(!watch->Watching());
    QVERIFY(!Window->Session.Busy());
    QVERIFY(Window->Session.RearmPending());  // the watchdog re-arms
    QCOMPARE(watch->ButtonWatch->text(), QString("Resume"));
    const size_t paused = Arrived(*watch, Sensor1);
    QTest::qWait(600);
    QCOMPARE(Arrived(*watch, Sensor1), paused);

    watch->ButtonWatch->click();  // "Resume"
    QVERIFY(Window->Session.Busy());
    QTRY_VERIFY_WITH_TIMEOUT(Arrived(*watch, Sensor1) >= paused + 2, 5000);
    QCOMPARE(watch->ChartLive->Lines()[1].Strokes.size(), size_t(2));  // the pause breaks the line
    watch->close();
    QVERIFY(!watch->Watching());
    QVERIFY(!Window->Session.Busy());
    QVERIFY(Window->Session.RearmPending());
  }

  void ClosingTheMainWindowStopsTheWatchFirst() {
    TWatchWindow* watch = Watch({Variable0});
    QTRY_VERIFY_WITH_TIMEOUT(Arrived(*watch, Variable0) >= 1, 5000);
    QVERIFY(Window->close());
    QVERIFY(!watch->Watching() && !watch->isVisible());
    QVERIFY(!Window->Session.Busy());
    QCOMPARE(Boxes, QStringList());
  }

  // The control may let events in while a poll waits on the line: a pause then takes effect
  // once that poll is over, and the next round begins afresh on resuming.
  void PauseClickedDuringAPollWaitsForItsEnd() {
    OnBrick([](TSimBrick& b) { b.Pacing = true; });  // the bytes take their time: the poll waits
    TWatchWindow* watch = Watch({Sensor1, Variable0});
    bool linkHeldInside = false, clicked = false;
    Window->Spirit1->WhileWaiting = [&] {
      if (clicked || !watch->Watching() || watch->Sampler.Record.Lines.empty()) return;
      clicked = true;
      watch->ButtonWatch->click();  // "Pause"
      watch->ButtonWatch->click();  // "Resume" is not taken while the poll is under way
      linkHeldInside = Window->Session.Busy();
    };
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 5000);
    Window->Spirit1->WhileWaiting = nullptr;
    QVERIFY(linkHeldInside);
    QVERIFY(!watch->Watching());
    QVERIFY(!Window->Session.Busy());
    QCOMPARE(watch->ButtonWatch->text(), QString("Resume"));
    const size_t taken = Arrived(*watch, Sensor1) + Arrived(*watch, Variable0);
    QTest::qWait(500);
    QCOMPARE(Arrived(*watch, Sensor1) + Arrived(*watch, Variable0), taken);
    std::vector<TWatchSource> order;
    watch->Sampler.OnSample = [&](TWatchSource source, const TWatchSample&) { order.push_back(source); };
    watch->ButtonWatch->click();  // "Resume"
    QTRY_VERIFY_WITH_TIMEOUT(order.size() >= 4, 5000);
    QCOMPARE(std::vector<TWatchSource>(order.begin(), order.begin() + 4),
             (std::vector<TWatchSource>{Variable0, Sensor1, Variable0, Sensor1}));
  }

  // A long datalog is read a part at a time, the main window usable between the parts, while
  // the watch waits for it and then goes on holding the link.
  void LongDatalogIsReadInPartsWhileTheWatchWaits() {
    constexpr int kEntries = 180;
    OnBrick([](TSimBrick& b) {
      b.Rcx.Execute({0x52, kEntries, 0});
      for (int i = 0; i < kEntries; ++i) {
        b.Rcx.Variables[7] = int16_t(i * 3);
        b.Rcx.Execute({0x62, 0, 7});
      }
    });
    TWatchWindow* watch = Watch({Sensor1});
    QTRY_VERIFY_WITH_TIMEOUT(Arrived(*watch, Sensor1) >= 1, 5000);
    QStringList progress;
    connect(watch->Uploader(), &QTimer::timeout, this, [&] { progress << watch->LabelStatus->text(); });
    watch->ButtonUpload->click();
    QVERIFY(watch->Uploading());
    QVERIFY(!watch->ButtonUpload->isEnabled());
    const size_t before = Arrived(*watch, Sensor1);
    QTRY_VERIFY_WITH_TIMEOUT(!watch->Uploading(), 10000);
    QCOMPARE(watch->LabelStatus->text(), QString("Watching 1 value every 250 ms. Datalog: 180 entries."));
    QVERIFY(progress.contains("Watching 1 value every 250 ms. Reading the datalog: 50 of 180 entries."));
    QVERIFY(progress.contains("Watching 1 value every 250 ms. Reading the datalog: 150 of 180 entries."));
    QCOMPARE(watch->Datalog.size(), size_t(kEntries));
    QCOMPARE(watch->Datalog.back().Value, int16_t((kEntries - 1) * 3));
    QVERIFY(watch->Watching() && Window->Session.Busy());
    QTRY_VERIFY_WITH_TIMEOUT(Arrived(*watch, Sensor1) >= before + 2, 5000);
    watch->ButtonWatch->click();
    QVERIFY(!Window->Session.Busy());
  }

  // Paced at 2400 baud with the brick's turnaround: the shortest interval shown, the interval
  // used and the one the status promises are the measured one.
  void ShortestIntervalIsTheMeasuredRoundTrip() {
    OnBrick([](TSimBrick& b) {
      b.Pacing = true;
      b.ReplyGap = std::chrono::milliseconds(50);
    });
    TWatchWindow* watch = OpenWatch();
    for (TWatchSource source : {Sensor1, Variable0}) watch->Tick(source, true);
    QCOMPARE(watch->SpinInterval->value(), 250);
    watch->SpinInterval->setValue(watch->SpinInterval->minimum());  // 202, the wire's part alone
    watch->ButtonWatch->click();
    const QRegularExpression measured("^Shortest for 2 values: (\\d+) ms, as one poll takes (\\d+) ms$");
    QTRY_VERIFY_WITH_TIMEOUT(measured.match(watch->LabelMinimum->text()).hasMatch(), 5000);
    const QRegularExpressionMatch shown = measured.match(watch->LabelMinimum->text());
    QVERIFY2(shown.captured(2).toInt() >= 101 + 50, qPrintable(watch->LabelMinimum->text()));
    QCOMPARE(shown.captured(1).toInt(), watch->SpinInterval->minimum());
    QCOMPARE(watch->SpinInterval->value(), watch->Sampler.Interval());
    QVERIFY(watch->Sampler.Interval() >= 2 * (101 + 50));
    QCOMPARE(watch->LabelStatus->text(),
             QStringLiteral("Watching 2 values every %1 ms.").arg(watch->Sampler.Interval()));
  }

  // The value axis of a value that stays the same: whole units, each label once.
  void AConstantValueLabelsEachWholeUnitOnce() {
    OnBrick([](TSimBrick& b) { b.Rcx.Variables[0] = 121; });
    TWatchWindow* watch = Watch({Variable0});
    QTRY_VERIFY_WITH_TIMEOUT(Arrived(*watch, Variable0) >= 3, 5000);
    QCOMPARE(watch->ChartLive->ValueLabels(), QStringList({"120", "121", "122"}));
  }

  void WatchIsRefusedWhileAnAutopollHoldsTheLink() {
    Window->SpeedButtonPoll->click();
    Window->ComboBoxSource->setEditText("9-Sensor Value");
    Window->ComboboxNumber->setEditText("sensor_1");
    Window->ButtonAutoPollClick();
    QVERIFY(Window->Session.Autopolling() && Window->Session.Busy());
    TWatchWindow* watch = Watch({Sensor1});
    QVERIFY(!watch->Watching());
    QCOMPARE(watch->LabelStatus->text(), QString("already occupied"));
    watch->ButtonUpload->click();
    QCOMPARE(watch->LabelStatus->text(), QString("already occupied"));
    Window->ButtonAutoPollClick();  // stop
    QVERIFY(!Window->Session.Busy());
    watch->ButtonWatch->click();
    QVERIFY(watch->Watching() && Window->Session.Busy());
    QCOMPARE(Boxes, QStringList());
  }

  void SilentBrickShowsAGapAndTheWatchGoesOn() {
    TWatchWindow* watch = Watch({Sensor1});
    QTRY_VERIFY_WITH_TIMEOUT(Arrived(*watch, Sensor1) >= 2, 5000);
    OnBrick([](TSimBrick& b) { b.Faults.DropReplies = -1; });
    QTRY_COMPARE_WITH_TIMEOUT(watch->LabelStatus->text(),
                              QString("The RCX stopped answering; the watch goes on asking."), 5000);
    QVERIFY(!watch->LabelStatus->toolTip().isEmpty());  // the control's reason
    QCOMPARE(watch->ChartLive->Lines()[0].Current, QString("\u2014"));
    const size_t before = Arrived(*watch, Sensor1);
    OnBrick([](TSimBrick& b) { b.Faults.DropReplies = 0; });
    QTRY_VERIFY_WITH_TIMEOUT(Arrived(*watch, Sensor1) >= before + 2, 8000);
    QCOMPARE(watch->LabelStatus->text(), QString("Watching 1 value every 250 ms."));
    QCOMPARE(watch->ChartLive->Lines()[0].Strokes.size(), size_t(2));  // the gap between two runs
    QVERIFY(Window->Session.Busy());
    QCOMPARE(Boxes, QStringList());
  }

  void UploadedDatalogIsDrawnAndExportedAsCsv() {
    OnBrick([](TSimBrick& b) {
      b.Rcx.Execute({0x52, 4, 0});  // a datalog of 4 entries
      for (int16_t v : {5, 9}) {
        b.Rcx.Variables[1] = v;
        b.Rcx.Execute({0x62, 0, 1});
      }
      b.Rcx.Sensors[2].Value = 300;
      b.Rcx.Execute({0x62, 9, 2});
    });
    TWatchWindow* watch = OpenWatch();
    watch->ButtonUpload->click();
    QVERIFY(Window->Session.Busy());  // held for the upload
    QTRY_COMPARE_WITH_TIMEOUT(watch->LabelStatus->text(), QString("Datalog: 3 entries."), 5000);
    QCOMPARE(watch->Tabs->currentWidget(), watch->ChartDatalog);
    const std::vector<TChartLine>& lines = watch->ChartDatalog->Lines();
    QCOMPARE(lines.size(), size_t(2));
    QCOMPARE(lines[0].Name, QString("Variable 1"));
    QCOMPARE(lines[0].Strokes, (std::vector<std::vector<QPointF>>{{{1, 5}, {2, 9}}}));
    QCOMPARE(lines[1].Name + " " + lines[1].Current, QString("Sensor 3 value 300"));
    QVERIFY(!Window->Session.Busy());  // held for the upload only

    QTemporaryDir dir;
    const QString path = dir.filePath("datalog.csv");
    TModalScript save;  // the program files' own answerer of file dialogs
    save.ChooseFile(path);
    watch->ButtonExport->click();
    QVERIFY(save.Done());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("time_ms,source,number,value\n,0,1,5\n,0,1,9\n,9,2,300\n"));
    QCOMPARE(watch->LabelStatus->text(), "Saved " + path);
  }
};

QTEST_MAIN(TstWatchWindow)
#include "tst_watch_window.moc"
