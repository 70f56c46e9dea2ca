// The whole way through: the real window with the tower driver, and the simulated tower and
// brick on a pseudo-terminal standing on port 2. Start-up finds it, a checked program is sent and
// runs on the brick, an autopoll follows a changing sensor, and each way the tower or the brick
// can fail shows in the link test's lines and the send's boxes, the window staying usable.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "sim/pty_brick.h"
#include "tests/support/window_on_brick.h"
#include "window/form_edit_program.h"

using namespace std::chrono_literals;

namespace {

// What goes wrong, done to the brick at a moment of the row's choosing.
using TFault = std::function<void(TSimBrick&)>;

// The fault is there from now on.
TFault Now(std::function<void(TSimFaults&)> change) {
  return [change](TSimBrick& b) { change(b.Faults); };
}

// The fault strikes once the brick has heard the first request with this opcode and sent its
// answer to it: in the middle of a send, after the link test passed.
TFault After(uint8_t opcode, std::function<void(TSimFaults&)> change) {
  return [opcode, change](TSimBrick& b) {
    b.OnExchange = [&b, opcode, change, struck = false](const TBytes& request, const TBytes&) mutable {
      if (struck || RcxFrame::PlainOpcode(request[0]) != opcode) return;
      struck = true;
      change(b.Faults);
    };
  };
}

constexpr uint8_t kStartTaskDownload = 0x25, kTransfer = 0x45, kStartTask = 0x71;

// The link test's five lines as a person reads them, each with its colour.
const QStringList AllPassed{"lime: Port Com 2 Ready", "lime: Hardware cabling OK",
                            "lime: Tower hardware and battery OK", "lime: RCX-Activated", "lime: 9300 mV"};
const QStringList NoCabling{"red: Port Com not ready", "red: Hardware FAIL! Please control the cabling.", "", "", ""};

// One task, sent as one download, then started.
const char* const Task3Program = "BeginOfTask(Task_3)\nPlaySystemSound(beep_sound)\nEndoftask()\nStartTask(Task_3)\n";

}  // namespace

Q_DECLARE_METATYPE(TFault)

class TstEndToEnd : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TFormEditProgram> Window;
  // The message boxes in the order they opened, each answered with OK: "error: ..." (the error
  // dialog), "warning: ..." (the warning box), "report: ..." (the general error report).
  QStringList Boxes;
  TBoxAnswerer Answerer{Boxes};

  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick(std::forward<F>(fn));
  }

  long StartTasksHeard() {
    return OnBrick([](TSimBrick& b) {
      return std::count_if(b.Requests.begin(), b.Requests.end(),
                           [](const TBytes& r) { return RcxFrame::PlainOpcode(r[0]) == kStartTask; });
    });
  }

  // "Se&nd" from the menu, so that an error of the brick control reaches the general report.
  void Send() {
    Window->Download1->trigger();
    QVERIFY(!Window->Session.Busy());
    QVERIFY(!QApplication::activeModalWidget());
  }

  int SoundsPlayed(int sound) {
    return OnBrick([sound](TSimBrick& b) {
      return int(std::count_if(b.Rcx.Sounds.begin(), b.Rcx.Sounds.end(),
                               [sound](const TSimSound& s) { return s.System == sound; }));
    });
  }

 private slots:
  void init() {
    Answerer.Start();
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
    const QString path = QString::fromStdString(Brick->SlavePath());
    // Ports 1, 3 and 4 have no device; the window makes its link test at start-up.
    QVERIFY(OpenWindow(Window, TowerOnPort(2, path)));
  }

  void cleanup() {
    Window.reset();
    Brick.reset();
    Answerer.Stop();
  }

  void StartUpFindsTheTowerOnPortTwo() {
    QVERIFY(Window->CheckBox3->isChecked());
    QCOMPARE(Window->Spirit1->ComPortNo(), int16_t(2));
    QCOMPARE(Window->LabelCom->text(), QString("Port Com 2 Ready"));
    QCOMPARE(Window->LabelHardware->text(), QString("Tower hardware and battery OK"));
    QCOMPARE(Window->LabelPBAlive->text(), QString("RCX-Activated"));
    QCOMPARE(Window->LabelPBPower->text(), QString("9300 mV"));
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.TransmitRange; }), uint8_t(1));  // long range
    QCOMPARE(Boxes, QStringList());
  }

  // A brick that went silent is asked again by the next action: Poll once shows the value and
  // ticks "OnLine" once it answers, and SetVar shows exactly its warning while it does not.
  void ABrickSilentThenBackIsHeardByTheNextAction() {
    OnBrick([](TSimBrick& b) {
      b.Rcx.Variables[3] = 77;
      b.Faults.DropReplies = -1;
    });
    Window->SpeedButtonPoll->click();
    Window->ComboBoxSource->setEditText("0-Variable");
    Window->ComboboxNumber->setEditText("3");
    Window->EditEntry->setText("44");
    Window->ButtonPollOnce->click();
    QCOMPARE(Boxes, QStringList{"warning: Communication problem"});
    QVERIFY(!Window->CheckBox3->isChecked());
    Window->ButtonSetVar->click();
    QCOMPARE(Boxes.last(), QString("warning: Transmission did not work - Check the communication"));
    Boxes.clear();

    OnBrick([](TSimBrick& b) { b.Faults.DropReplies = 0; });
    Window->ButtonPollOnce->click();
    QCOMPARE(Boxes, QStringList());
    // The brick carried out the unconfirmed SetVar; only its answer was lost.
    QCOMPARE(Window->EditResult->text(), QString("44"));
    QVERIFY(Window->CheckBox3->isChecked());
    OnBrick([](TSimBrick& b) { b.Faults.DropReplies = 1; });  // one reply lost: a retry gets through
    Window->EditEntry->setText("55");
    Window->ButtonSetVar->click();
    QCOMPARE(Boxes, QStringList());
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.Variables[3]; }), int16_t(55));
    QVERIFY(!Window->Session.Busy());
  }

  void SentProgramRunsOnTheBrick() {
    Window->Memo1->setPlainText(
        "BeginOfSub(1)\n"
        "  PlaySystemSound(sweep_up_sound)\n"
        "EndOfSub()\n"
        "BeginOfTask(Main)\n"
        "  SetVar(4,CON,0)\n"
        "  Loop(CON,3)\n"
        "    SumVar(4,CON,2)\n"
        "    If(VAR,4,GT,CON,3)\n"
        "      PlaySystemSound(beep_sound)\n"
        "    Else()\n"
        "      GoSub(1)\n"
        "    EndIf()\n"
        "  Endloop()\n"
        "  On(Motor_a+Motor_c)\n"
        "Endoftask()\n"
        "StartTask(Main)\n");
    Window->Check1Click();
    QVERIFY(Window->CheckBox1->isChecked());
    Window->Download1Click();
    QCOMPARE(Boxes, QStringList());
    QVERIFY(Window->CheckBox2->isChecked());  // "Downloaded"
    QVERIFY(!Window->Session.Busy());
    QTRY_VERIFY_WITH_TIMEOUT(OnBrick([](TSimBrick& b) { return b.Rcx.Outputs[2] & 0x80; }), 3000);
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.Variables[4]; }), int16_t(6));
    QCOMPARE(SoundsPlayed(3), 1);  // the sub, from the first pass (4 > 3 is false only at 2)
    QCOMPARE(SoundsPlayed(1), 2);
    QCOMPARE(SoundsPlayed(2), 2);  // one for each download done
    QVERIFY(OnBrick([](TSimBrick& b) { return b.Rcx.Outputs[0] & 0x80 && !(b.Rcx.Outputs[1] & 0x80); }));
  }

  // A program whose loops, counted across a sub call, need more counters than the brick has is
  // refused before any of it is sent, the sub that comes first included, and the box names the
  // task and the sub.
  void AProgramNeedingTooManyLoopCountersIsRefusedWithTheReason() {
    Window->Memo1->setPlainText(
        "BeginOfSub(1)\n"
        "  Loop(CON,2)\n  Loop(CON,2)\n  Loop(CON,2)\n  Loop(CON,2)\n"
        "    SumVar(0,CON,1)\n"
        "  Endloop()\n  Endloop()\n  Endloop()\n  Endloop()\n"
        "EndOfSub()\n"
        "BeginOfTask(Main)\n"
        "  Loop(CON,2)\n    GoSub(1)\n  Endloop()\n"
        "Endoftask()\n");
    Window->Check1Click();
    QVERIFY(Window->CheckBox1->isChecked());
    Send();
    QCOMPARE(Boxes.size(), 1);
    // Kelvaro's own check, not the brick's refusal, and nothing of the program on the brick.
    QVERIFY2(Boxes[0].startsWith("error: Kelvaro's own loop-counter check"), qPrintable(Boxes[0]));
    QVERIFY2(Boxes[0].contains("Task 0") && Boxes[0].contains("sub 1") && Boxes[0].contains("loop counters"),
             qPrintable(Boxes[0]));
    QVERIFY(!Window->CheckBox2->isChecked());
    QVERIFY(OnBrick([](TSimBrick& b) { return !b.Rcx.Sub(b.Rcx.Program, 1) && !b.Rcx.Task(b.Rcx.Program, 0); }));
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.Variables[0]; }), int16_t(0));
  }

  void FaultShowsAndTheWindowRecovers_data() {
    QTest::addColumn<TFault>("fault");
    QTest::addColumn<QStringList>("lines");  // after "Initialization Test"
    QTest::addColumn<QStringList>("boxes");  // of the send that follows
    QTest::addColumn<bool>("downloaded");
    QTest::addColumn<bool>("started");  // the send's StartTask reached the brick

    const QStringList notOnline{"error: RCX not online"};
    const QStringList task3Failed{"error: An error occured while transmitting task 3"};
    QTest::newRow("no tower") << Now([](TSimFaults& f) { f.NoTower = true; }) << NoCabling << notOnline << false
                              << false;
    QTest::newRow("no echo") << Now([](TSimFaults& f) { f.NoEcho = true; }) << NoCabling << notOnline << false << false;
    QTest::newRow("garbled echo") << Now([](TSimFaults& f) { f.GarbledEcho = true; }) << NoCabling << notOnline
                                  << false << false;
    // Wake-up and probe take five bytes; the tower's own packet check then hears nothing.
    QTest::newRow("tower gone after its wake-up")
        << Now([](TSimFaults& f) { f.GoneAfterBytes = 5; })
        << QStringList{"lime: Port Com 2 Ready", "lime: Hardware cabling OK",
                       "red: Tower H/W-Fail or T-battery problem.", "", ""}
        << notOnline << false << false;
    QTest::newRow("all replies dropped")
        << Now([](TSimFaults& f) { f.DropReplies = -1; })
        << QStringList{"lime: Port Com 2 Ready", "lime: Hardware cabling OK", "lime: Tower hardware and battery OK",
                       "red: RCX Not Activated", ""}
        << notOnline << false << false;
    // Later than one try waits: the driver's retry still takes the answer.
    QTest::newRow("late reply") << Now([](TSimFaults& f) { f.ReplyDelay = 400ms; }) << AllPassed << QStringList()
                                << true << true;
    QTest::newRow("refused download") << Now([](TSimFaults& f) { f.RefuseDownload = true; }) << AllPassed
                                      << task3Failed << false << false;
    QTest::newRow("tower gone mid-send")
        << After(kStartTaskDownload, [](TSimFaults& f) { f.GoneAfterBytes = 10; }) << AllPassed << task3Failed
        << false << false;
    // The download is through; its closing sound gets no answer, and the StartTask after it is an
    // error of the control instead of another wait on a silent brick.
    QTest::newRow("replies dropped mid-send")
        << After(kTransfer, [](TSimFaults& f) { f.DropReplies = -1; }) << AllPassed
        << QStringList{"report: Not sent: an earlier request got no answer (The RCX did not answer on %pty: is "
                       "it switched on and in front of the tower?). Check the RCX and the tower, then run the "
                       "link test."}
        << true << false;
  }

  void FaultShowsAndTheWindowRecovers() {
    QFETCH(TFault, fault);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, boxes);
    QFETCH(bool, downloaded);
    QFETCH(bool, started);
    Window->Memo1->setPlainText(Task3Program);
    Window->Check1Click();
    QVERIFY(Window->CheckBox1->isChecked());
    OnBrick([&fault](TSimBrick& b) { fault(b); });

    Window->SpeedButtonInit->click();
    QCOMPARE(LinkLines(*Window), lines);
    QCOMPARE(Window->CheckBox3->isChecked(), lines == AllPassed);  // "OnLine"
    QVERIFY(!Window->Session.Busy());
    QCOMPARE(Boxes, QStringList());

    Send();
    boxes.replaceInStrings("%pty", QString::fromStdString(Brick->SlavePath()));
    QCOMPARE(Boxes, boxes);
    QCOMPARE(Window->CheckBox2->isChecked(), downloaded);
    QCOMPARE(StartTasksHeard() > 0, started);

    // The brick mended, the next send goes through as if nothing had happened.
    OnBrick([](TSimBrick& b) {
      b.Faults = {};
      b.OnExchange = nullptr;
      b.Requests.clear();
    });
    Boxes.clear();
    Window->Memo1->setPlainText(Task3Program);
    Window->Check1Click();
    Send();
    QCOMPARE(Boxes, QStringList());
    QCOMPARE(LinkLines(*Window), AllPassed);
    QVERIFY(Window->CheckBox3->isChecked());
    QVERIFY(Window->CheckBox2->isChecked());
    QCOMPARE(StartTasksHeard(), 1L);
  }

  void AutopollFollowsAChangingSensor() {
    OnBrick([](TSimBrick& b) {
      b.Rcx.Sensors[0].Script = [](TSimTime at) { return int16_t(at / 100ms % 1000); };
    });
    Window->SpeedButtonPollClick();
    Window->ComboBoxSource->setEditText(Window->ComboBoxSource->itemText(9));  // sensor value
    Window->ComboboxNumber->setEditText("sensor_1");
    Window->EditTime->setText("50");
    Window->EditTimeExit();
    QSet<QString> seen;
    connect(Window->EditResult, &QLineEdit::textChanged, this, [&seen](const QString& text) { seen << text; });
    Window->ButtonAutoPollClick();
    QVERIFY(Window->Session.Autopolling());
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 3, 5000);
    Window->ButtonAutoPollClick();
    QVERIFY(!Window->Session.Autopolling());
    QCOMPARE(Boxes, QStringList());
  }
};

QTEST_MAIN(TstEndToEnd)
#include "tst_end_to_end.moc"
