// The whole way through: the real window with the tower driver, and the simulated tower and
// brick on a pseudo-terminal standing on port 2. Start-up finds it, a checked program is sent and
// runs on the brick, and an autopoll follows a changing sensor.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <memory>

#include "link/pty_brick.h"
#include "link/tower_spirit.h"
#include "window/form_edit_program.h"

using namespace std::chrono_literals;

class TstEndToEnd : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TFormEditProgram> Window;
  QStringList Boxes;  // texts of the message boxes that opened, each answered with OK
  QTimer Answerer;

  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick(std::forward<F>(fn));
  }

  void AnswerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    Boxes << box->text();
    box->done(QMessageBox::Ok);
  }

  int SoundsPlayed(int sound) {
    return OnBrick([sound](TSimBrick& b) {
      return int(std::count_if(b.Rcx.Sounds.begin(), b.Rcx.Sounds.end(),
                               [sound](const TSimSound& s) { return s.System == sound; }));
    });
  }

 private slots:
  void init() {
    Boxes.clear();
    connect(&Answerer, &QTimer::timeout, this, &TstEndToEnd::AnswerOpenBox, Qt::UniqueConnection);
    Answerer.start(5);
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
    const QString path = QString::fromStdString(Brick->SlavePath());
    // Ports 1, 3 and 4 have no device; the window makes its link test at start-up.
    Window = std::make_unique<TFormEditProgram>(
        std::make_unique<TTowerSpirit>([path](int port) { return port == 2 ? path : QString(); }));
    Window->Beep = [] {};
    Window->show();
  }

  void cleanup() {
    Window.reset();
    Brick.reset();
    Answerer.stop();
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
    QVERIFY(!Window->LinkBusy);
    QTRY_VERIFY_WITH_TIMEOUT(OnBrick([](TSimBrick& b) { return b.Rcx.Outputs[2] & 0x80; }), 3000);
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.Variables[4]; }), int16_t(6));
    QCOMPARE(SoundsPlayed(3), 1);  // the sub, from the first pass (4 > 3 is false only at 2)
    QCOMPARE(SoundsPlayed(1), 2);
    QCOMPARE(SoundsPlayed(2), 2);  // one for each download done
    QVERIFY(OnBrick([](TSimBrick& b) { return b.Rcx.Outputs[0] & 0x80 && !(b.Rcx.Outputs[1] & 0x80); }));
  }

  void RefusedDownloadStopsTheSend() {
    OnBrick([](TSimBrick& b) { b.Faults.RefuseDownload = true; });
    Window->Memo1->setPlainText("BeginOfTask(Task_3)\nPlaySystemSound(beep_sound)\nEndoftask()\nStartTask(Task_3)\n");
    Window->Check1Click();
    QVERIFY(Window->CheckBox1->isChecked());
    Window->Download1Click();
    QCOMPARE(Boxes, QStringList{"An error occured while transmitting task 3"});
    QVERIFY(!Window->CheckBox2->isChecked());
    QVERIFY(!Window->LinkBusy);
    QCOMPARE(OnBrick([](TSimBrick& b) {
               return std::count_if(b.Requests.begin(), b.Requests.end(),
                                    [](const TBytes& r) { return RcxFrame::PlainOpcode(r[0]) == 0x71; });
             }),
             0L);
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
    QVERIFY(Window->Autopolling);
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 3, 5000);
    Window->ButtonAutoPollClick();
    QVERIFY(!Window->Autopolling);
    QCOMPARE(Boxes, QStringList());
  }
};

QTEST_MAIN(TstEndToEnd)
#include "tst_end_to_end.moc"
