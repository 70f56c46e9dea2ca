// "Remote control..." in the real window on the simulated brick behind a pseudo-terminal: every
// control's effect read back from the brick, the keyboard drive with auto-repeat, the statement
// line with its errors and its history, the memory view after a send, and a link held elsewhere.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "features/memory_table.h"
#include "features/watch_sampler.h"
#include "sim/pty_brick.h"
#include "tests/support/window_on_brick.h"
#include "window/memory_bar.h"
#include "window/remote_control_window.h"

namespace {

// The requests the brick heard from index `from` on, each as its plain opcode and arguments in hex.
QStringList HeardSince(TPtyBrick& brick, size_t from) {
  return brick.WithBrick([from](TSimBrick& b) {
    QStringList heard;
    for (size_t i = from; i < b.Requests.size(); ++i) {
      TBytes body = b.Requests[i];
      body[0] = RcxFrame::PlainOpcode(body[0]);
      heard << QByteArray(reinterpret_cast<const char*>(body.data()), qsizetype(body.size())).toHex(' ');
    }
    return heard;
  });
}

size_t HeardCount(TPtyBrick& brick) { return brick.WithBrick([](TSimBrick& b) { return b.Requests.size(); }); }

void Key(QWidget* target, QEvent::Type type, int key, bool autoRepeat = false) {
  QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
  QApplication::sendEvent(target, &event);
}

}  // namespace

class TestRemoteControl : public QObject {
  Q_OBJECT

  QTemporaryDir Config;
  TPtyBrick Brick;
  std::unique_ptr<TFormEditProgram> Window;
  TRemoteControlWindow* Remote = nullptr;

  template <class F>
  auto OnBrick(F&& fn) {
    return Brick.WithBrick([&](TSimBrick& b) { return fn(b.Rcx); });
  }

  void OpenRemote() {
    Window->RemoteControl1->trigger();
    Remote = Window->RemoteControlWindow;
    QVERIFY(Remote);
    QVERIFY(QTest::qWaitForWindowExposed(Remote));
  }

  QString Status() const { return Remote->LabelStatus->text(); }

 private slots:
  void initTestCase() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Config.path());
    qunsetenv("KELVARO_TOWER");
    QVERIFY2(Brick.Start(), Brick.ErrorText().c_str());
  }

  void init() {
    QVERIFY(OpenWindow(Window, TowerOnPort(1, QString::fromStdString(Brick.SlavePath()))));
    OpenRemote();
  }

  void cleanup() {
    Window.reset();
    Remote = nullptr;
  }

  void outputsFollowTheirButtons() {
    Remote->ButtonForward[0]->click();
    Remote->SpinPower[1]->setValue(3);
    Remote->ButtonReverse[2]->click();
    auto outputs = OnBrick([](TSimRcx& rcx) { return rcx.Outputs; });
    QCOMPARE(outputs[0] & 0xC8, 0x80);  // on, forward
    QCOMPARE(outputs[1] & 0x07, 3);
    QCOMPARE(outputs[2] & 0xC8, 0x88);  // on, reverse
    QCOMPARE(Status(), QString("Output C reverse"));
    Remote->ButtonFloat[0]->click();
    Remote->ButtonOff[2]->click();
    outputs = OnBrick([](TSimRcx& rcx) { return rcx.Outputs; });
    QCOMPARE(outputs[0] & 0xC0, 0x00);
    QCOMPARE(outputs[2] & 0xC0, 0x40);
    Remote->ButtonForward[1]->click();
    Remote->ButtonStopAll->click();
    outputs = OnBrick([](TSimRcx& rcx) { return rcx.Outputs; });
    for (uint8_t state : outputs) QCOMPARE(state & 0xC0, 0x40);
  }

  void inputsSetOnTheBrickAndReadLive() {
    Remote->ComboType[1]->setCurrentIndex(1);
    emit Remote->ComboType[1]->activated(1);  // switch_type
    Remote->ComboMode[2]->setCurrentIndex(5);
    emit Remote->ComboMode[2]->activated(5);  // celsius_mode
    QCOMPARE(Remote->ComboMode[1]->currentText(), QString("bool_mode"));
    auto sensors = OnBrick([](TSimRcx& rcx) { return rcx.Sensors; });
    QCOMPARE(int(sensors[1].Type), 1);
    QCOMPARE(int(sensors[1].Mode), 1 << 5);
    QCOMPARE(int(sensors[2].Mode), 5 << 5);
    OnBrick([](TSimRcx& rcx) { rcx.SetSensorRaw(0, 321); });
    QVERIFY(Remote->SpinInterval->minimum() >= MinimumWatchInterval(9));
    Remote->CheckLive->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(Remote->LabelValue[0]->text().contains("raw 321"), 10000);
    Remote->hide();
    QVERIFY(!Remote->CheckLive->isChecked());
  }

  void soundsSlotsTasksMessagesAndSettingsReachTheBrick() {
    Remote->ComboSound->setCurrentIndex(3);
    Remote->ButtonSound->click();
    Remote->SpinFrequency->setValue(880);
    Remote->SpinDuration->setValue(20);
    Remote->ButtonTone->click();
    const auto sounds = OnBrick([](TSimRcx& rcx) { return rcx.Sounds; });
    QVERIFY(sounds.size() >= 2);
    QCOMPARE(sounds[sounds.size() - 2].System, 3);
    QCOMPARE(int(sounds.back().Frequency), 880);
    QCOMPARE(int(sounds.back().Duration), 20);

    Remote->ComboSlot->setCurrentIndex(2);
    Remote->ButtonSlot->click();
    QCOMPARE(OnBrick([](TSimRcx& rcx) { return rcx.Program; }), 2);
    QCOMPARE(Remote->LabelSlot->text(), QString("Selected: Slot_3"));
    const size_t before = HeardCount(Brick);
    Remote->ComboTask->setCurrentIndex(4);
    Remote->ButtonStartTask->click();
    Remote->ButtonStopTask->click();
    Remote->ButtonStopAllTasks->click();
    QCOMPARE(HeardSince(Brick, before), QStringList({"71 04", "81 04", "50"}));

    Remote->SpinMessage->setValue(42);
    Remote->ButtonMessage->click();
    QTRY_COMPARE(OnBrick([](TSimRcx& rcx) { return int(rcx.Message); }), 42);
    Remote->ButtonReadMessage->click();
    QCOMPARE(Remote->LabelMessage->text(), QString("Last message: 42"));

    Remote->ComboDisplay->setCurrentIndex(5);
    Remote->ButtonDisplay->click();
    Remote->SpinPowerDown->setValue(0);
    Remote->ButtonPowerDown->click();
    Remote->ComboRange->setCurrentIndex(1);
    Remote->ButtonRange->click();
    Remote->ButtonClock->click();
    const QTime now = QTime::currentTime();
    const auto [display, powerDown, range, watch] = OnBrick([](TSimRcx& rcx) {
      return std::tuple(int(rcx.Display), int(rcx.PowerDownMinutes), int(rcx.TransmitRange), rcx.WatchMinutesNow());
    });
    QCOMPARE(display, 5);
    QCOMPARE(powerDown, 0);
    QCOMPARE(range, 1);
    QVERIFY(std::abs(watch - (now.hour() * 60 + now.minute())) <= 1);
    Remote->ButtonBattery->click();
    QCOMPARE(Remote->LabelBattery->text(), QString("9.30 V"));
  }

  // A press sends its directions and the switch-on, a release the switch-off, and the keyboard's
  // repeats in between nothing at all.
  void keyboardDriveIgnoresAutoRepeat() {
    Remote->LabelDrive->setFocus();
    QWidget* focus = Remote->LabelDrive;
    size_t before = HeardCount(Brick);
    Key(focus, QEvent::KeyPress, Qt::Key_Up);
    QCOMPARE(HeardSince(Brick, before), QStringList({"e1 85", "21 85"}));
    before = HeardCount(Brick);
    for (int i = 0; i < 5; ++i) {
      Key(focus, QEvent::KeyRelease, Qt::Key_Up, true);
      Key(focus, QEvent::KeyPress, Qt::Key_Up, true);
    }
    QVERIFY(HeardSince(Brick, before).isEmpty());
    Key(focus, QEvent::KeyRelease, Qt::Key_Up);
    QCOMPARE(HeardSince(Brick, before), QStringList({"21 45"}));
    before = HeardCount(Brick);
    Key(focus, QEvent::KeyPress, Qt::Key_Left);
    auto outputs = OnBrick([](TSimRcx& rcx) { return rcx.Outputs; });
    QCOMPARE(outputs[0] & 0x88, 0x88);  // A on, reverse
    QCOMPARE(outputs[2] & 0x88, 0x80);  // C on, forward
    Key(focus, QEvent::KeyPress, Qt::Key_Space);
    QCOMPARE(HeardSince(Brick, before), QStringList({"e1 84", "e1 01", "21 85", "50", "21 47"}));
  }

  // A screen smaller than the controls (800x800 offscreen, half that at scale 2): the window stays on
  // it, its controls scroll, the status line stays in sight and the arrows still drive.
  void windowFitsASmallScreen() {
    const QRect area = Remote->screen()->availableGeometry();
    QVERIFY2(area.contains(Remote->frameGeometry()), qPrintable(QStringLiteral("%1x%2 at %5,%6 on %3x%4")
                                                                    .arg(Remote->frameGeometry().width())
                                                                    .arg(Remote->frameGeometry().height())
                                                                    .arg(area.width())
                                                                    .arg(area.height())
                                                                    .arg(Remote->x())
                                                                    .arg(Remote->y())));
    auto* scroll = Remote->findChild<QScrollArea*>();
    QVERIFY(scroll);
    scroll->ensureWidgetVisible(Remote->MemoryText);
    QVERIFY(Remote->MemoryText->visibleRegion().boundingRect().height() > 0);
    QVERIFY(Remote->rect().contains(QRect(Remote->LabelStatus->mapTo(Remote, QPoint()), Remote->LabelStatus->size())));
    const size_t before = HeardCount(Brick);
    Key(Remote->LabelSlot, QEvent::KeyPress, Qt::Key_Up);
    Key(Remote->LabelSlot, QEvent::KeyRelease, Qt::Key_Up);
    QCOMPARE(HeardSince(Brick, before), QStringList({"e1 85", "21 85", "21 45"}));
  }

  // A list chosen with the mouse keeps no focus: the arrows pressed next drive, and do not choose
  // another sensor type on the brick.
  void arrowsDriveAfterAListIsChosen() {
    QComboBox* type = Remote->ComboType[0];
    QTest::mouseClick(type, Qt::LeftButton);
    QTRY_VERIFY(type->view()->isVisible());
    type->hidePopup();
    QTRY_VERIFY(!type->view()->isVisible());
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    const size_t before = HeardCount(Brick);
    Key(focus, QEvent::KeyPress, Qt::Key_Down);
    Key(focus, QEvent::KeyRelease, Qt::Key_Down);
    QCOMPARE(HeardSince(Brick, before), QStringList({"e1 05", "21 85", "21 45"}));
    QCOMPARE(type->currentIndex(), 0);
  }

  // The wheel turned over a list or a field while scrolling the controls changes nothing on the brick.
  void wheelOverControlsChangesNothing() {
    const size_t before = HeardCount(Brick);
    Remote->LabelDrive->setFocus();
    for (QWidget* control :
         std::initializer_list<QWidget*>{Remote->ComboType[0], Remote->ComboSlot, Remote->SpinPower[0]}) {
      const QPointF at = QRectF(control->rect()).center();
      QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(control, &wheel);
    }
    QCOMPARE(Remote->ComboType[0]->currentIndex(), 0);
    QCOMPARE(Remote->ComboSlot->currentIndex(), 0);
    QCOMPARE(Remote->SpinPower[0]->value(), TRemoteControl::kMaxPower);
    QVERIFY2(HeardSince(Brick, before).isEmpty(), qPrintable(HeardSince(Brick, before).join(" | ")));
  }

  // A value typed and entered: the next arrow drives rather than steps the value on the brick.
  void arrowsDriveAfterAValueIsEntered() {
    QSpinBox* power = Remote->SpinPower[1];
    power->setFocus();
    power->selectAll();
    QTest::keyClicks(power, "3");
    QTest::keyClick(power, Qt::Key_Return);
    QCOMPARE(OnBrick([](TSimRcx& rcx) { return rcx.Outputs[1] & 0x07; }), 3);
    const size_t before = HeardCount(Brick);
    QWidget* focus = QApplication::focusWidget();
    Key(focus, QEvent::KeyPress, Qt::Key_Up);
    Key(focus, QEvent::KeyRelease, Qt::Key_Up);
    QCOMPARE(HeardSince(Brick, before), QStringList({"e1 85", "21 85", "21 45"}));
    QCOMPARE(power->value(), 3);
  }

  // A key held while the focus goes to another window: its release never comes, so A and C stop.
  void leavingTheWindowStopsAHeldDrive() {
    Remote->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Remote));
    Remote->LabelDrive->setFocus();
    Key(Remote->LabelDrive, QEvent::KeyPress, Qt::Key_Down);
    const size_t before = HeardCount(Brick);
    Window->activateWindow();
    QTRY_COMPARE(HeardSince(Brick, before), QStringList({"21 45"}));
    Key(Remote->LabelDrive, QEvent::KeyRelease, Qt::Key_Down);
    QCOMPARE(HeardSince(Brick, before), QStringList({"21 45"}));
  }

  void statementLineCarriesOutAndSelectsItsError() {
    Window->Memo2->setPlainText("#define(speed,4)");
    Remote->EditStatements->setText("SetPower(Motor_a,CON,speed) On(Motor_a)");
    QTest::keyClick(Remote->EditStatements, Qt::Key_Return);
    QCOMPARE(OnBrick([](TSimRcx& rcx) { return rcx.Outputs[0] & 0xC7; }), 0x80 | 4);
    QVERIFY(Remote->EditStatements->text().isEmpty());

    const size_t before = HeardCount(Brick);
    Remote->EditStatements->setText("Off(Motor_a) PlaySystemSound(loud_sound)");
    QTest::keyClick(Remote->EditStatements, Qt::Key_Return);
    QVERIFY(HeardSince(Brick, before).isEmpty());
    QVERIFY2(Status().startsWith("Error "), qPrintable(Status()));
    QCOMPARE(Remote->EditStatements->selectedText(), QString("loud_sound"));

    // Up recalls the lines, newest first, also in a window of a later run, which stands where this
    // one stood.
    Remote->move(140, 90);
    const QPoint stood = Remote->pos();
    Remote->close();
    Window.reset();
    QVERIFY(OpenWindow(Window, TowerOnPort(1, QString::fromStdString(Brick.SlavePath()))));
    OpenRemote();
    QCOMPARE(Remote->pos(), stood);
    Remote->EditStatements->setText("typed");
    QTest::keyClick(Remote->EditStatements, Qt::Key_Up);
    QCOMPARE(Remote->EditStatements->text(), QString("Off(Motor_a) PlaySystemSound(loud_sound)"));
    QTest::keyClick(Remote->EditStatements, Qt::Key_Up);
    QCOMPARE(Remote->EditStatements->text(), QString("SetPower(Motor_a,CON,speed) On(Motor_a)"));
    QTest::keyClick(Remote->EditStatements, Qt::Key_Up);  // the oldest stays
    QCOMPARE(Remote->EditStatements->text(), QString("SetPower(Motor_a,CON,speed) On(Motor_a)"));
    QTest::keyClick(Remote->EditStatements, Qt::Key_Down);
    QTest::keyClick(Remote->EditStatements, Qt::Key_Down);
    QTest::keyClick(Remote->EditStatements, Qt::Key_Down);
    QCOMPARE(Remote->EditStatements->text(), QString("typed"));
  }

  // The main window's send refreshes the view, whose sizes are what the brick stores.
  void memoryViewFollowsASend() {
    Remote->ButtonMemory->click();
    QVERIFY(Remote->MemoryBar->Map());
    Remote->MemoryBar->ShowMap(std::nullopt);
    Window->Memo1->setPlainText("SelectPrgm(Slot_2)\nBeginOfTask(Main)\nPlaySystemSound(beep_sound)\nOn(Motor_a)\n"
                                "Endoftask()\nBeginOfSub(1)\nOff(Motor_a)\nEndofSub()");
    Window->Check1->trigger();
    Window->Download1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(Remote->MemoryBar->Map().has_value(), 20000);
    const TBrickMemoryMap map = *Remote->MemoryBar->Map();
    const auto [task, sub, free] = OnBrick([](TSimRcx& rcx) {
      return std::tuple(int(rcx.Task(1, 0)->size()), int(rcx.Sub(1, 1)->size()),
                        int(rcx.MemoryLimit - rcx.MemoryUsed()));
    });
    QCOMPARE(map.Block(1, true, 0).Size, task);
    QCOMPARE(map.Block(1, false, 1).Size, sub);
    QCOMPARE(map.FreeBytes(), free);
    QVERIFY(Remote->MemoryText->toPlainText().contains(BlockText(map.Block(1, true, 0))));
    QCOMPARE(Remote->LabelSlot->text(), QString("Selected: Slot_2"));
    QVERIFY(Remote->MemoryBar->UsedShare() > 0);
  }

  // A keystroke outside a field's range is refused where it is typed, the range named.
  void outOfRangeIsRefusedInTheField() {
    const size_t before = HeardCount(Brick);
    QSpinBox* power = Remote->SpinPower[0];
    power->setFocus();
    power->selectAll();
    QTest::keyClick(power, Qt::Key_9);
    QTest::keyClick(power, Qt::Key_Return);
    QCOMPARE(Status(), QString("Refused: The power of A is 0 to 7"));
    QCOMPARE(power->value(), 7);
    QTest::keyClick(Remote->SpinMessage, Qt::Key_End);
    QTest::keyClick(Remote->SpinMessage, Qt::Key_0);
    QTest::keyClick(Remote->SpinMessage, Qt::Key_0);
    QTest::keyClick(Remote->SpinMessage, Qt::Key_0);
    QCOMPARE(Status(), QString("Refused: A message is 1 to 255"));
    QVERIFY(HeardSince(Brick, before).isEmpty());
  }

  // The main window's send while the inputs are read live waits for the reading under way, then
  // has the link to itself: no poll goes out between its first request and its last.
  // A value entered short of its range ("0" where it starts at 1) is refused too, naming the range,
  // and the field keeps its value.
  void shortValueIsRefusedWhenEntered() {
    const struct {
      QSpinBox* Field;
      const char* Typed;
      QString Told;
    // clang-format off
    } cases[] = {
        {Remote->SpinMessage, "0", "Refused: A message is 1 to 255"},
        {Remote->SpinFrequency, "0", "Refused: The frequency is 1 to 20000 Hz"},
        {Remote->SpinInterval, "1", QStringLiteral("Refused: The interval is %1 to 60000 ms").arg(MinimumWatchInterval(9))},
    };
    // clang-format on
    const size_t before = HeardCount(Brick);
    for (const auto& row : cases) {
      const int value = row.Field->value();
      row.Field->setFocus();
      row.Field->selectAll();
      QTest::keyClicks(row.Field, row.Typed);
      QTest::keyClick(row.Field, Qt::Key_Return);
      QCOMPARE(Status(), row.Told);
      QCOMPARE(row.Field->value(), value);
      Remote->LabelStatus->setText("Ready");
    }
    QVERIFY(HeardSince(Brick, before).isEmpty());
  }

  void sendWhileLiveHasTheLinkToItself() {
    Remote->SpinInterval->setValue(Remote->SpinInterval->minimum());
    Remote->CheckLive->setChecked(true);
    QTRY_VERIFY(Remote->LabelValue[2]->text().contains(QRegularExpression("raw \\d+")));
    Window->Memo1->setPlainText(
        "BeginOfTask(Main)\nPlaySystemSound(beep_sound)\nEndoftask()\nPlaySystemSound(click_sound)");
    Window->Check1->trigger();
    const size_t before = HeardCount(Brick);
    Window->Download1->trigger();
    QStringList heard = HeardSince(Brick, before);
    const qsizetype first = heard.indexOf(QRegularExpression("^50$"));
    const qsizetype last = heard.lastIndexOf("51 00");
    QVERIFY2(first >= 0 && last > first, qPrintable(heard.join(" | ")));
    for (qsizetype i = first; i <= last; ++i) QVERIFY2(!heard[i].startsWith("12 "), qPrintable(heard.join(" | ")));
    QVERIFY(Remote->CheckLive->isChecked());
    const size_t after = HeardCount(Brick);
    QTRY_VERIFY(HeardSince(Brick, after).contains("12 09 00"));  // the live reading goes on
    Remote->CheckLive->setChecked(false);
  }

  // While another action holds the link nothing is asked, and the status line says why.
  void heldLinkIsSaidInOneLine() {
    QVERIFY(Window->Session.HoldLink());
    const size_t before = HeardCount(Brick);
    Remote->ButtonSound->click();
    Remote->EditStatements->setText("On(Motor_b)");
    QTest::keyClick(Remote->EditStatements, Qt::Key_Return);
    QVERIFY(HeardSince(Brick, before).isEmpty());
    QVERIFY(Status().startsWith("already occupied"));
    QVERIFY(!Status().contains('\n'));
    Window->Session.ReleaseLink();
    Remote->ButtonSound->click();
    QCOMPARE(HeardSince(Brick, before), QStringList({"51 00"}));
  }

  // A silent brick: the operation says so and the window stays usable; the next click asks again.
  // A statement line the brick did not answer: the memory view does not follow it by asking the
  // silent brick again.
  void silentStatementAsksNothingMore() {
    Brick.WithBrick([](TSimBrick& b) { b.Faults.DropReplies = -1; });
    const size_t before = HeardCount(Brick);
    Remote->EditStatements->setText("Off(Motor_a)");
    QTest::keyClick(Remote->EditStatements, Qt::Key_Return);
    QVERIFY2(Status().startsWith("The RCX did not answer"), qPrintable(Status()));
    QTest::qWait(200);
    Brick.WithBrick([](TSimBrick& b) { b.Faults.DropReplies = 0; });
    const QStringList heard = HeardSince(Brick, before);
    QVERIFY2(!heard.isEmpty() && !heard.contains("20"), qPrintable(heard.join(" | ")));
  }

  void silentBrickIsReportedAndNotRetried() {
    Brick.WithBrick([](TSimBrick& b) { b.Faults.DropReplies = -1; });
    Remote->ButtonOff[0]->click();
    QVERIFY2(Status().startsWith("The RCX did not answer"), qPrintable(Status()));
    QVERIFY(!Window->Session.Busy());
    // The live reading stops at the first silence instead of asking again and again.
    Remote->CheckLive->setChecked(true);
    QVERIFY(!Remote->CheckLive->isChecked());
    QVERIFY(Status().startsWith("The RCX did not answer"));
    const size_t after = HeardCount(Brick);
    QTest::qWait(Remote->SpinInterval->value() + 200);
    QCOMPARE(HeardCount(Brick), after);
    Brick.WithBrick([](TSimBrick& b) { b.Faults.DropReplies = 0; });
    Remote->ButtonOff[0]->click();
    QCOMPARE(Status(), QString("Output A off"));
  }

  // A brick whose batteries were out answers the link test from its ROM, then nothing: the status
  // line says how to mend it, not to switch it on.
  void brickWithoutFirmwareIsToldWhatToDo() {
    Window.reset();
    Brick.WithBrick([](TSimBrick& b) { b.Rcx.RemoveFirmware(); });
    QVERIFY(OpenWindow(Window, TowerOnPort(1, QString::fromStdString(Brick.SlavePath()))));
    OpenRemote();
    Remote->ButtonForward[0]->click();
    QVERIFY2(Status().contains("no firmware") && Status().contains("Firmware..."), qPrintable(Status()));
    // The statement line says it in its status line too, and opens no box over the main window.
    Remote->LabelStatus->setText("Ready");
    bool boxOpened = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&boxOpened] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        boxOpened = true;
        box->close();
      }
    });
    closer.start(20);
    Remote->EditStatements->setText("On(Motor_a)");
    QTest::keyClick(Remote->EditStatements, Qt::Key_Return);
    Brick.WithBrick([](TSimBrick& b) { b.Rcx.FirmwareInstalled = true; });
    QVERIFY2(Status().contains("no firmware"), qPrintable(Status()));
    QVERIFY(!boxOpened);
  }
};

QTEST_MAIN(TestRemoteControl)
#include "tst_remote_control.moc"
