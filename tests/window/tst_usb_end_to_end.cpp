// The real window with the tower driver on a USB tower: the simulated brick in its USB mode (no
// echo, packets, not a tty) stands on port 1. Start-up finds it, a program is sent and runs, a
// poll reads its result, and a tower pulled out shows in the link test and the send until it is
// plugged in again.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "sim/usb_brick.h"
#include "tests/support/window_on_brick.h"
#include "window/form_edit_program.h"

namespace {

const QStringList AllPassed{"lime: Port Com 1 Ready", "lime: Hardware cabling OK",
                            "lime: Tower hardware and battery OK", "lime: RCX-Activated", "lime: 9300 mV"};

const char* const Program =
    "BeginOfTask(Main)\n"
    "  SetVar(3,CON,5)\n"
    "  Loop(CON,4)\n"
    "    SumVar(3,CON,10)\n"
    "  Endloop()\n"
    "  PlaySystemSound(beep_sound)\n"
    "Endoftask()\n"
    "StartTask(Main)\n";

}  // namespace

class TstUsbEndToEnd : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir Dir;
  std::unique_ptr<TUsbBrick> Brick;
  std::unique_ptr<TFormEditProgram> Window;
  QStringList Boxes;  // every message box, "kind: text", answered with OK
  TBoxAnswerer Answerer{Boxes};

  QString TowerPath() const { return Dir.filePath("tower"); }

  void PlugIn() {
    Brick = std::make_unique<TUsbBrick>();
    QVERIFY2(Brick->Start(TowerPath().toStdString()), Brick->ErrorText().c_str());
  }

  void CheckAndSend() {
    Window->Memo1->setPlainText(Program);
    Window->Check1Click();
    QVERIFY(Window->CheckBox1->isChecked());
    Window->Download1->trigger();
    QVERIFY(!Window->Session.Busy());
  }

  void PollVariableThree() {
    Window->SpeedButtonPollClick();
    Window->ComboBoxSource->setEditText(Window->ComboBoxSource->itemText(0));
    Window->ComboboxNumber->setEditText(Window->ComboboxNumber->itemText(3));
    Window->ButtonPollOnceClick();
  }

 private slots:
  void init() {
    QVERIFY(Dir.isValid());
    Answerer.Start();
    PlugIn();
    QVERIFY(OpenWindow(Window, TowerOnPort(1, TowerPath())));
  }

  void cleanup() {
    Window.reset();
    Brick.reset();
    Answerer.Stop();
  }

  void StartUpSendAndPoll() {
    QCOMPARE(LinkLines(*Window), AllPassed);
    QVERIFY(Window->CheckBox3->isChecked());  // "OnLine"
    QCOMPARE(Brick->WithBrick([](TSimBrick& b) { return b.Rcx.TransmitRange; }), uint8_t(1));

    CheckAndSend();
    QCOMPARE(Boxes, QStringList());
    QVERIFY(Window->CheckBox2->isChecked());  // "Downloaded"
    QTRY_VERIFY_WITH_TIMEOUT(
        Brick->WithBrick([](TSimBrick& b) { return !b.Rcx.AnyTaskRunning() && b.Rcx.Variables[3] == 45; }), 3000);

    PollVariableThree();
    QCOMPARE(Boxes, QStringList());
    QCOMPARE(Window->EditResult->text(), QString("45"));
  }

  void PulledOutUntilPluggedInAgain() {
    QVERIFY(Window->CheckBox3->isChecked());
    Brick->Unplug();
    QTest::qWait(20);

    Window->SpeedButtonInit->click();
    QCOMPARE(LinkLines(*Window), (QStringList{"red: Port Com not ready", "", "", "", ""}));
    QVERIFY(!Window->CheckBox3->isChecked());
    PollVariableThree();
    QCOMPARE(Boxes, QStringList{"warning: Communication problem"});
    Boxes.clear();
    CheckAndSend();
    QCOMPARE(Boxes, QStringList{"error: RCX not online"});
    QVERIFY(!Window->CheckBox2->isChecked());
    Boxes.clear();

    Brick.reset();
    PlugIn();
    CheckAndSend();
    QCOMPARE(Boxes, QStringList());
    QCOMPARE(LinkLines(*Window), AllPassed);
    QVERIFY(Window->CheckBox2->isChecked());
    QVERIFY(Window->CheckBox3->isChecked());
  }
};

QTEST_MAIN(TstUsbEndToEnd)
#include "tst_usb_end_to_end.moc"
