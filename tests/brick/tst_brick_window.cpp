// kelvaro-brick's window over a simulated brick on a pseudo-terminal, a program sent to it by the
// real kelvaro-cli: the touch sensor pressed through the window's own control, and the brick's
// buttons clicked on its picture.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "brick/brick_picture.h"
#include "brick/brick_window.h"
#include "brick/sensor_control.h"
#include "sim/pty_brick.h"
#include "tests/support/program_process.h"

namespace {

constexpr uint8_t kOn = 0x80;

}  // namespace

class TstBrickWindow : public QObject {
  Q_OBJECT

  QTemporaryDir Folder;
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TBrickWindow> Window;

  template <class F>
  auto OnRcx(F&& fn) {
    return Brick->WithBrick([&](TSimBrick& b) { return fn(b.Rcx); });
  }
  int16_t Variable(int number) {
    return OnRcx([number](TSimRcx& rcx) { return rcx.Variables[number]; });
  }
  bool On(int output) {
    return OnRcx([output](TSimRcx& rcx) { return (rcx.Outputs[output] & kOn) != 0; });
  }
  bool Running() {
    return OnRcx([](TSimRcx& rcx) { return rcx.AnyTaskRunning(); });
  }
  void Send(const char* name) {
    const TRun send = RunCli(Folder, {"--tower", QString::fromStdString(Brick->SlavePath()), "send", Example(name)});
    QVERIFY2(send.Exit == 0, qPrintable(send.Err));
  }
  void Click(TBrickButton button) {
    QTest::mouseClick(Window->Picture, Qt::LeftButton, {}, Window->Picture->ButtonRect(button).center());
  }

 private slots:
  void init() {
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
    Window = std::make_unique<TBrickWindow>(*Brick, QString::fromStdString(Brick->SlavePath()));
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
  }
  void cleanup() {
    Window.reset();
    Brick.reset();
  }

  void touchStopStopsWhenTheTouchButtonIsPressed() {
    Send("touch_stop.klx");
    QTRY_VERIFY_WITH_TIMEOUT(Variable(0) == 1 && On(0) && On(2), 3000);
    QPushButton* touch = Window->Inputs[0]->TouchButton;
    QTRY_VERIFY_WITH_TIMEOUT(touch->isVisible(), 3000);  // the program made input 1 a touch sensor
    QTest::qWait(200);
    QCOMPARE(Variable(0), int16_t(1));  // still driving
    QTest::mousePress(touch, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Variable(0), int16_t(2), 3000);
    QVERIFY(!On(0) && !On(2));
    QTRY_COMPARE_WITH_TIMEOUT(Window->SoundLabel->text(), QString("Sound: beep"), 3000);
    QTest::mouseRelease(touch, Qt::LeftButton);
  }

  void runAndPrgmWorkAsOnTheBrick() {
    Send("touch_stop.klx");
    QTRY_VERIFY_WITH_TIMEOUT(Running(), 3000);
    Click(TBrickButton::Run);
    QVERIFY(!Running());
    QVERIFY(!On(0) && !On(2));
    QCOMPARE(Window->TasksLabel->text(), QString("Tasks running: none"));
    Click(TBrickButton::Run);
    QVERIFY(Running());
    Click(TBrickButton::Prgm);  // the next slot, which holds nothing: the program stops
    QVERIFY(!Running());
    QCOMPARE(OnRcx([](TSimRcx& rcx) { return rcx.Program; }), 1);
    Click(TBrickButton::Run);
    QVERIFY(!Running());
  }
};

QTEST_MAIN(TstBrickWindow)
#include "tst_brick_window.moc"
