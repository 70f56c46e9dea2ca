// kelvaro-brick's window over a simulated brick on a pseudo-terminal, a program sent to it by the
// real kelvaro-cli: the touch sensor pressed through the window's own control, the brick's
// buttons clicked on its picture, the controls, the sounds in turn and the picture's repaints.
#include <QDial>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "brick/brick_picture.h"
#include "brick/sensor_control.h"
#include "sim/pty_brick.h"
#include "sim/script_inputs.h"
#include "sim/sim_server.h"
#include "sim/sim_sensors.h"
#include "tests/support/brick_window_on_pty.h"

namespace {

constexpr uint8_t kOn = 0x80;

}  // namespace

class TstBrickWindow : public QObject, TBrickWindowOnPty {
  Q_OBJECT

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
    const TRun send = Cli({"send", Example(name)});
    QVERIFY2(send.Exit == 0, qPrintable(send.Err));
  }
  void Click(TBrickButton button) {
    QTest::mouseClick(Window->Picture, Qt::LeftButton, {}, Window->Picture->ButtonRect(button).center());
  }
  void Ask(const TBytes& request) {
    Brick->WithBrickNow([&request](TSimBrick& b) { b.Rcx.Execute(request); });
  }
  int16_t Reading(int source, int input) {
    return Brick->WithBrickNow([source, input](TSimBrick& b) { return b.Rcx.Value(source, input); });
  }
  // The brick served again on its terminal, with every byte held for its time on the wire.
  void RestartPaced() {
    Brick->Stop();
    QVERIFY2(Brick->Start(true), Brick->ErrorText().c_str());
  }

 private slots:
  void init() { StartWindow(); }
  void cleanup() { StopWindow(); }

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

  // A paused or switched-off brick is silent, as a brick out of reach is, while the tower in front
  // of it still hears itself: the host says the RCX did not answer, never that the tower is missing.
  void aSilentBrickIsNotAMissingTower_data() {
    QTest::addColumn<bool>("pause");
    QTest::newRow("Pause") << true;
    QTest::newRow("On-Off") << false;
  }
  void aSilentBrickIsNotAMissingTower() {
    QFETCH(bool, pause);
    RestartPaced();
    if (pause) Window->HoldButton->click();
    else Click(TBrickButton::OnOff);
    const QString tower = QString::fromStdString(Brick->SlavePath());
    const TRun alive = RunCli(Folder, {"--tower", tower, "alive"});
    QVERIFY(alive.Exit != 0);
    QVERIFY2(alive.Err.contains("did not answer"), qPrintable(alive.Err));
    QVERIFY2(!alive.Err.contains("echo", Qt::CaseInsensitive), qPrintable(alive.Err));
    QVERIFY(Brick->WithBrick([](TSimBrick& b) { return b.BytesIn; }) > 0);
    if (pause) Window->HoldButton->click();
    else Click(TBrickButton::OnOff);
    const TRun again = RunCli(Folder, {"--tower", tower, "alive"});
    QVERIFY2(again.Exit == 0, qPrintable(again.Err));
  }

  // Three tones in a row are played one after another, each shown and played when its turn comes.
  void threeTonesAreHeardInOrder() {
    QSignalSpy heard(Window.get(), &TBrickWindow::SoundPlayed);
    const QString file = WriteFile(Folder, "tones.klx", "PlayTone(440,50)\nPlayTone(660,30)\nPlayTone(880,20)\n");
    const TRun send = RunCli(Folder, {"--tower", QString::fromStdString(Brick->SlavePath()), "send", file});
    QVERIFY2(send.Exit == 0, qPrintable(send.Err));
    QTRY_COMPARE_WITH_TIMEOUT(heard.count(), 3, 5000);
    QCOMPARE(heard[0][0].toString(), QString("Tone: 440 Hz for 0.50 s"));
    QCOMPARE(heard[1][0].toString(), QString("Tone: 660 Hz for 0.30 s"));
    QCOMPARE(heard[2][0].toString(), QString("Tone: 880 Hz for 0.20 s"));
    const auto sounds = OnRcx([](TSimRcx& rcx) { return rcx.Sounds; });
    QCOMPARE(sounds.size(), size_t(3));
    QCOMPARE(sounds[1].At - sounds[0].At, TSimTime(std::chrono::milliseconds(500)));
    QCOMPARE(sounds[2].At - sounds[1].At, TSimTime(std::chrono::milliseconds(300)));
    QCOMPARE(Window->SoundLabel->text(), QString("Tone: 880 Hz for 0.20 s"));
  }

  // Three clicks in a row (15 ms each, shorter than a look at the brick) are played one after
  // another, never two at once.
  void shortSoundsArePlayedInTurn() {
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> played;
    const QMetaObject::Connection heard =
        connect(Window.get(), &TBrickWindow::SoundPlayed, this, [&] { played.push_back(clock.elapsed()); });
    for (int click = 0; click < 3; ++click) Ask({0x51, 0x00});
    QTRY_COMPARE_WITH_TIMEOUT(played.size(), size_t(3), 3000);
    disconnect(heard);
    for (size_t i = 1; i < played.size(); ++i)
      QVERIFY2(played[i] - played[i - 1] >= 14, qPrintable(QString("%1 ms apart").arg(played[i] - played[i - 1])));
  }

  // Sixteen notches a turn, and a step across the wrap is one step either way.
  void theRotationDialCountsSixteenATurn() {
    Ask({0x32, 0, 4});
    QDial* dial = Window->Inputs[0]->RotationDial;
    QTRY_VERIFY_WITH_TIMEOUT(dial->isVisible(), 3000);
    dial->setFocus();
    for (int step = 0; step < 17; ++step) QTest::keyClick(dial, Qt::Key_Up);
    QCOMPARE(Reading(9, 0), int16_t(17));
    for (int step = 0; step < 3; ++step) QTest::keyClick(dial, Qt::Key_Down);
    QCOMPARE(Reading(9, 0), int16_t(14));
    QTest::keyClick(dial, Qt::Key_Down);
    QTest::keyClick(dial, Qt::Key_Down);
    QCOMPARE(Reading(9, 0), int16_t(12));
    QTest::keyClick(dial, Qt::Key_PageUp);  // a quarter turn
    QCOMPARE(Reading(9, 0), int16_t(16));
  }

  // The touch button is down exactly while the brick reads the touch sensor pressed, whatever set
  // the raw value: the raw slider before the program made it a touch sensor, or a line of input.
  void theTouchButtonAgreesWithTheReading() {
    Window->Inputs[0]->RawSlider->setValue(50);
    QTRY_COMPARE_WITH_TIMEOUT(Reading(12, 0), int16_t(50), 3000);
    Ask({0x32, 0, 1});
    QPushButton* touch = Window->Inputs[0]->TouchButton;
    QTRY_VERIFY_WITH_TIMEOUT(touch->isVisible(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(touch->isDown(), 3000);
    QCOMPARE(Reading(9, 0), int16_t(1));
    QCOMPARE(ApplyInputLine(*Brick, "input 1 1023"), std::string());
    QTRY_VERIFY_WITH_TIMEOUT(!touch->isDown(), 3000);
    QCOMPARE(Reading(9, 0), int16_t(0));
    QTest::mousePress(touch, Qt::LeftButton);
    QCOMPARE(Reading(9, 0), int16_t(1));
    QTest::mouseRelease(touch, Qt::LeftButton);
    QCOMPARE(Reading(9, 0), int16_t(0));
  }

  // A line of standard input moves the input, and the window's control follows it.
  void theControlsFollowAnInputLine() {
    Ask({0x32, 1, 3});
    QTRY_VERIFY_WITH_TIMEOUT(Window->Inputs[1]->LightSlider->isVisible(), 3000);
    QCOMPARE(ApplyInputLine(*Brick, "input 2 700"), std::string());
    QTRY_COMPARE_WITH_TIMEOUT(Window->Inputs[1]->LightSlider->value(), int(SensorRules::Percent(700)), 3000);
    QCOMPARE(Reading(12, 1), int16_t(700));  // showing it sent nothing back
    QVERIFY(!ApplyInputLine(*Brick, "input 4 700").empty());
    QVERIFY(!ApplyInputLine(*Brick, "input 2 1024").empty());
    QCOMPARE(Reading(12, 1), int16_t(700));
  }

  // A temperature out of the sensor's range puts the slider at the end it lies beyond: a low raw
  // value is too hot, a high one too cold.
  void theTemperatureSliderShowsWhichWayOutOfRange() {
    Ask({0x32, 1, 2});
    QSlider* slider = Window->Inputs[1]->TemperatureSlider;
    QTRY_VERIFY_WITH_TIMEOUT(slider->isVisible(), 3000);
    QCOMPARE(ApplyInputLine(*Brick, "input 2 100"), std::string());
    QTRY_COMPARE_WITH_TIMEOUT(slider->value(), slider->maximum(), 3000);
    QCOMPARE(Reading(9, 1), SensorRules::kOutOfRange);
    QCOMPARE(ApplyInputLine(*Brick, "input 2 1000"), std::string());
    QTRY_COMPARE_WITH_TIMEOUT(slider->value(), slider->minimum(), 3000);
    QCOMPARE(Reading(12, 1), int16_t(1000));  // showing it sent nothing back
  }

  // Switched off, the brick never plays the sounds still waiting; the first sound after it is
  // switched on again is heard at once, not after the time the dropped ones would have taken.
  void aSoundAfterOnOffIsNotHeldBack() {
    QSignalSpy heard(Window.get(), &TBrickWindow::SoundPlayed);
    for (int tone = 0; tone < 3; ++tone) Ask({0x23, 0xB8, 0x01, 250});  // 440 Hz for 2.5 s each
    QTRY_COMPARE_WITH_TIMEOUT(heard.count(), 1, 3000);
    Click(TBrickButton::OnOff);
    Click(TBrickButton::OnOff);
    Ask({0x51, 0x01});
    QTRY_COMPARE_WITH_TIMEOUT(heard.count(), 2, 2000);
    QCOMPARE(heard[1][0].toString(), QString("Sound: beep"));
  }

  // The View button's choice is marked on the picture: input 1 after one press, output A after four,
  // nothing again once the display is back on the watch.
  void theViewButtonMarksWhatTheDisplayShows() {
    QVERIFY(Window->Picture->MarkRect().isNull());
    Click(TBrickButton::View);
    const QRect input = Window->Picture->MarkRect();
    QVERIFY(input.isValid());
    QVERIFY(input.bottom() < Window->Picture->ButtonRect(TBrickButton::View).top());
    QTRY_COMPARE_WITH_TIMEOUT(Window->Picture->grab().toImage().pixelColor(input.topLeft() + QPoint(1, 1)),
                              QColor(220, 20, 60), 3000);
    for (int press = 0; press < 3; ++press) Click(TBrickButton::View);
    const QRect output = Window->Picture->MarkRect();
    QVERIFY(output.top() > Window->Picture->ButtonRect(TBrickButton::Run).bottom());
    QCOMPARE(output.center().x(), input.center().x());
    for (int press = 0; press < 3; ++press) Click(TBrickButton::View);
    QVERIFY(Window->Picture->MarkRect().isNull());
  }

  // A brick with nothing going on is not drawn again; a change it shows is.
  void anIdleBrickIsNotRepainted() {
    int settled = -1;
    for (int look = 0; look < 20 && settled != Window->Picture->FramesPainted; ++look) {
      settled = Window->Picture->FramesPainted;  // the first paints after the window was shown
      QTest::qWait(300);
    }
    QTest::qWait(600);
    QCOMPARE(Window->Picture->FramesPainted, settled);
    Ask({0x21, 0x81});  // output A on: its wheel turns
    QTRY_VERIFY_WITH_TIMEOUT(Window->Picture->FramesPainted > settled + 2, 3000);
  }

  // The window fits its screen's free area, and every control beside the picture can be brought
  // into view (on a small screen that column scrolls; tst_window_manager tries scale 2).
  void theWindowFitsItsScreen() {
    const QSize area = Window->screen()->availableGeometry().size();
    const QSize outer = Window->frameGeometry().size();
    QVERIFY2(outer.width() <= area.width() && outer.height() <= area.height(),
             qPrintable(QString("%1x%2 on %3x%4").arg(outer.width()).arg(outer.height())
                            .arg(area.width()).arg(area.height())));
    auto* scroll = qobject_cast<QScrollArea*>(Window->Side);
    QVERIFY(scroll);
    for (QWidget* part : {static_cast<QWidget*>(Window->SoundLabel), static_cast<QWidget*>(Window->HoldButton),
                          static_cast<QWidget*>(Window->Inputs[2])}) {
      scroll->ensureWidgetVisible(part, 0, 0);
      const QRect seen(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
      QVERIFY2(scroll->viewport()->rect().contains(seen), qPrintable(part->metaObject()->className()));
    }
  }

  // The title names the path the user gave the brick, not the terminal behind it.
  void theTitleNamesTheLinkGiven() {
    TSimServer server("kelvaro-brick");
    TSimOptions options;
    options.LinkPath = Folder.filePath("my-tower").toStdString();
    QVERIFY(server.Start(options));
    TBrickWindow window(server.Served(), QString::fromStdString(server.Name()));
    QVERIFY(window.windowTitle().endsWith(Folder.filePath("my-tower")));
    QVERIFY(!window.windowTitle().contains("/dev/pts"));
  }
};

QTEST_MAIN(TstBrickWindow)
#include "tst_brick_window.moc"
