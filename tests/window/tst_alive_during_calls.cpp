// The window stays alive during long link work: the real window on the tower driver, and the
// simulated brick paced at 2400 baud on a pseudo-terminal standing on port 1. During a send the
// window keeps painting and ListBox1 follows the records; no call on the brick ever starts inside
// another, though the watchdog, an autopoll tick, a watch poll and the download-done event fall due
// meanwhile. What falls due "during a call" is run at the first moment a call is under way, never
// after a fixed time, so that the tests hold on a machine of any speed.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "sim/pty_brick.h"
#include "tests/support/nesting_spirit.h"
#include "tests/support/paint_watch.h"
#include "tests/support/window_on_brick.h"
#include "window/form_edit_program.h"
#include "window/watch_window.h"

namespace {

// Immediate records around a task that is downloaded in several blocks and then started.
const char* const SendProgram =
    "SetVar(1,CON,5)\n"
    "SetPower(Motor_a,CON,7)\n"
    "BeginOfTask(Main)\n"
    "  Loop(CON,3)\n"
    "    On(Motor_a)\n"
    "    Wait(CON,20)\n"
    "    Off(Motor_a)\n"
    "    SumVar(2,CON,1)\n"
    "  Endloop()\n"
    "  If(VAR,2,GT,CON,1)\n"
    "    PlaySystemSound(beep_sound)\n"
    "  Endif()\n"
    "  SetVar(3,CON,9)\n"
    "  SetVar(4,CON,9)\n"
    "  SetVar(5,CON,9)\n"
    "Endoftask()\n"
    "StartTask(Main)\n"
    "SetVar(6,CON,1)\n";

}  // namespace

class TstAliveDuringCalls : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TFormEditProgram> Window;
  TNestingSpirit* Spirit = nullptr;  // owned by the window
  QStringList Boxes;                 // every box that opened, answered with OK
  TBoxAnswerer Answerer{Boxes};

  static constexpr int kPatienceMs = 60000;  // for conditions only: a slow machine just waits longer

  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick(std::forward<F>(fn));
  }

  // Runs `action`; whenever the window handles events while a call on the brick is under way,
  // `due` runs, as a timer falling due then would, until it returns false. How often it ran.
  int DueDuringCalls(const std::function<bool()>& due, const std::function<void()>& action) {
    int ran = 0;
    bool more = true;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
      if (!more || Spirit->Depth == 0) return;
      ++ran;
      more = due();
    });
    poll.start(0);
    action();
    poll.stop();
    return ran;
  }

 private slots:
  void init() {
    Answerer.Start();
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(true), Brick->ErrorText().c_str());
    const QString path = QString::fromStdString(Brick->SlavePath());
    auto spirit = std::make_unique<TNestingSpirit>(TowerOnPort(1, path));
    Spirit = spirit.get();
    QVERIFY(OpenWindow(Window, std::move(spirit), kPatienceMs));
    QVERIFY(Window->CheckBox3->isChecked());
  }

  void cleanup() {
    Window.reset();
    Brick.reset();
    Answerer.Stop();
  }

  void aSendKeepsPaintingAndNoCallStartsInsideAnother() {
    Window->Memo1->setPlainText(SendProgram);
    Window->Check1Click();
    QVERIFY(Window->CheckBox1->isChecked());
    const int records = Window->Checker.Program.CommandCount;
    QCOMPARE(Window->ListBox1->count(), records);

    // ListBox1's top line, each time a record is about to go out.
    QList<int> shown;
    connect(&Window->Session, &TLinkSession::RecordSending, this,
            [this, &shown] { shown << Window->ListBox1->indexAt(QPoint(2, 2)).row(); });
    int paintsInCalls = 0;
    TPaintWatch watch(Window.get());
    watch.OnPaint = [this, &paintsInCalls] { paintsInCalls += Spirit->Depth > 0; };
    // The watchdog falls due again and again during the calls of the send and of its link test.
    const int watchdogTicks = DueDuringCalls(
        [this] {
          Window->Timer1Timer();
          return true;
        },
        [&] { watch.Watch([this] { Window->Download1->trigger(); }); });
    qInfo("%d paints, the longest gap between two %lld ms (%d calls)", watch.Paints, watch.LongestGap,
          Spirit->Calls);

    QCOMPARE(Boxes, QStringList());
    QCOMPARE(Spirit->Nested, 0);
    QVERIFY(watchdogTicks > 0);
    QVERIFY(paintsInCalls > 0);
    QVERIFY(Window->CheckBox2->isChecked());  // "Downloaded"
    QVERIFY(!Window->Session.Busy());
    // Every record showed while it went out; afterwards the code reads as the check left it.
    QList<int> expected;
    for (int i = 0; i < records; ++i) expected << i;
    QCOMPARE(shown, expected);
    QCOMPARE(Window->ListBox1->count(), records);
    QCOMPARE(Window->ListBox1->indexAt(QPoint(2, 2)).row(), 0);
    // The download-done sound went out after the call that reported the download, not inside it.
    QCOMPARE(OnBrick([](TSimBrick& b) {
               return std::count_if(b.Rcx.Sounds.begin(), b.Rcx.Sounds.end(),
                                    [](const TSimSound& s) { return s.System == 2; });
             }),
             1L);
    QTRY_COMPARE_WITH_TIMEOUT(OnBrick([](TSimBrick& b) { return b.Rcx.Variables[5]; }), int16_t(9), kPatienceMs);
  }

  // SetVar waits on the line while the autopoll's 10 ms ticks fall due: they are dropped, and the
  // autopoll goes on polling once the variable is set.
  void anAutopollTickDuringSetVarIsDropped() {
    OnBrick([](TSimBrick& b) { b.Rcx.Variables[3] = 11; });
    Window->SpeedButtonPollClick();
    Window->ComboBoxSource->setEditText("0-Variable");
    Window->ComboboxNumber->setEditText("3");
    Window->ButtonAutoPoll->click();
    QVERIFY(Window->Session.Autopolling());
    QTRY_COMPARE_WITH_TIMEOUT(Window->EditResult->text(), QString("11"), kPatienceMs);

    // A timer at the autopoll's interval: its ticks fall due inside SetVar's call as the autopoll's do.
    int ticksDuringSetVar = 0;
    QTimer tick;
    tick.setInterval(Window->Session.PollInterval());
    connect(&tick, &QTimer::timeout, this, [this, &ticksDuringSetVar] { ticksDuringSetVar += Spirit->Depth > 0; });
    tick.start();
    Window->EditEntry->setText("44");
    Window->ButtonSetVar->click();
    tick.stop();

    QVERIFY(ticksDuringSetVar > 0);
    QCOMPARE(Spirit->Nested, 0);
    QCOMPARE(Boxes, QStringList());
    QVERIFY(Window->Session.Autopolling());
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.Variables[3]; }), int16_t(44));
    QTRY_COMPARE_WITH_TIMEOUT(Window->EditResult->text(), QString("44"), kPatienceMs);
    Window->ButtonAutoPoll->click();
    QVERIFY(!Window->Session.Autopolling());
    QCOMPARE(Spirit->Nested, 0);
  }

  // SetVar neither tests nor holds the link, so it may go out while the watch window watches: the
  // watch's next poll falling due during SetVar's call waits for its end.
  void aWatchPollDueDuringSetVarWaits() {
    Window->Watch1->trigger();
    TWatchWindow* watch = Window->WatchWindow.data();
    watch->Tick({0, 3}, true);
    watch->SpinInterval->setValue(watch->SpinInterval->minimum());  // polls back to back
    watch->ButtonWatch->click();
    QVERIFY(watch->Watching());
    QTRY_VERIFY_WITH_TIMEOUT(watch->Sampler.Record.Line({0, 3}), kPatienceMs);
    Window->SpeedButtonPollClick();
    Window->ComboBoxSource->setEditText("0-Variable");
    Window->ComboboxNumber->setEditText("3");
    Window->EditEntry->setText("44");
    const int dueInCall = DueDuringCalls(
        [watch] {
          watch->StepTimer();
          return false;
        },
        [this] { Window->ButtonSetVar->click(); });

    QCOMPARE(dueInCall, 1);
    QCOMPARE(Spirit->Nested, 0);
    QCOMPARE(Boxes, QStringList());
    QVERIFY(watch->Watching());
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.Variables[3]; }), int16_t(44));
    QTRY_VERIFY_WITH_TIMEOUT(watch->Sampler.Record.Line({0, 3})->Samples.back().Value == 44, kPatienceMs);
    QCOMPARE(Spirit->Nested, 0);
  }

  // A close asked for during a call waits until the call is over; the window then closes as usual.
  void aCloseDuringACallWaitsForItsEnd() {
    Window->SpeedButtonPollClick();
    Window->ComboBoxSource->setEditText("0-Variable");
    Window->ComboboxNumber->setEditText("3");
    bool closedInCall = false;
    const int dueInCall = DueDuringCalls(
        [this, &closedInCall] {
          closedInCall = Window->close();
          return false;
        },
        [this] { Window->ButtonPollOnce->click(); });
    QCOMPARE(dueInCall, 1);
    QVERIFY(!closedInCall);
    QCOMPARE(Spirit->Nested, 0);
    QCOMPARE(Boxes, QStringList());
    QVERIFY(!Window->EditResult->text().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!Window->isVisible(), kPatienceMs);
  }
};

QTEST_MAIN(TstAliveDuringCalls)
#include "tst_alive_during_calls.moc"
