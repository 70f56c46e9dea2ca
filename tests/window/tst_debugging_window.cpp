// Following the program in the real main window: on the kelvaro-brick that "Simulated brick"
// started, the margin marks the statement the task is at (read from the editor's highlighted
// lines), a click in the margin stops the brick there every turn with that turn's variables,
// "Step" moves one statement, and a changed text ends it all. On a brick the window did not
// start nothing is offered, and the strip says why.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "features/debug_follower.h"
#include "sim/pty_brick.h"
#include "tests/support/window_on_brick.h"
#include "window/debug_margin.h"
#include "window/remote_control_window.h"
#include "window/simulated_brick.h"

namespace {

// Lines from 0: 3 SumVar, 4 Wait, 5 Endloop.
const char* const Counter =
    "BeginOfTask(Main)\n"
    "  SetVar(0,CON,0)\n"
    "  Loop(CON,forever)\n"
    "    SumVar(0,CON,1)\n"
    "    Wait(CON,5)\n"
    "  Endloop()\n"
    "Endoftask()\n"
    "StartTask(Main)\n";

QList<int> HighlightedLines(const QPlainTextEdit& editor) {
  QList<int> lines;
  for (const QTextEdit::ExtraSelection& line : editor.extraSelections()) lines << line.cursor.blockNumber();
  return lines;
}

void ClickLine(TDebugMargin& margin, QPlainTextEdit& editor, int line) {
  const QRect caret = editor.cursorRect(QTextCursor(editor.document()->findBlockByNumber(line)));
  const int y = editor.viewport()->mapTo(&editor, caret.center()).y() + editor.y() - margin.y();
  QCOMPARE(margin.LineAt(y), line);
  QTest::mouseClick(&margin, Qt::LeftButton, {}, QPoint(TDebugMargin::kWidth / 2, y));
}

}  // namespace

class TstDebuggingWindow : public QObject {
  Q_OBJECT

  // The window shown with no tower in reach, past its start-up link test, on the simulated brick.
  std::unique_ptr<TFormEditProgram> OpenOnSimulatedBrick(const QTemporaryDir& folder) {
    auto window = std::make_unique<TFormEditProgram>(TBrickLink::Tower(folder.filePath("no-tower")));
    window->Beep = [] {};
    window->show();
    if (!QTest::qWaitFor([&window] { return !window->Session.StartupLinkTestPending(); }, 20000)) {
      QTest::qFail("the start-up link test did not end", __FILE__, __LINE__);
      return window;
    }
    window->SimulatedBrick1->trigger();
    return window;
  }
  void CheckAndSend(TFormEditProgram& window) {
    window.Memo1->setPlainText(Counter);
    window.Check1->trigger();
    QVERIFY(window.CheckBox1->isChecked());
    window.Download1->trigger();
  }

 private slots:
  void theSimulatedBrickIsFollowedStoppedAndStepped() {
    QTemporaryDir folder;
    auto window = OpenOnSimulatedBrick(folder);
    if (QTest::currentTestFailed()) return;
    QVERIFY(window->CheckBox3->isChecked());
    QVERIFY(!window->Pause1->isEnabled());
    CheckAndSend(*window);
    TDebugFollower& follower = *window->Debugger;
    QVERIFY2(QTest::qWaitFor([&] { return follower.Following(); }, 10000), qPrintable(follower.Reason()));
    QVERIFY(window->DebugMargin->isVisible());
    QVERIFY(window->Pause1->isEnabled());
    QPlainTextEdit& memo = *window->Memo1;
    QVERIFY(QTest::qWaitFor([&] { return !HighlightedLines(memo).isEmpty(); }, 10000));
    QVERIFY(QList<int>({3, 4, 5}).contains(HighlightedLines(memo).first()));

    ClickLine(*window->DebugMargin, memo, 7);  // StartTask: carried out at once, nothing to stop at
    QVERIFY(window->DebugStrip->text().startsWith("No breakpoint here"));
    QVERIFY(window->Debugger->BreakpointLines().isEmpty());
    ClickLine(*window->DebugMargin, memo, 3);  // a breakpoint on SumVar
    int turn = -1;
    for (int i = 0; i < 3; ++i) {
      QVERIFY(QTest::qWaitFor([&] { return follower.Stopped(); }, 10000));
      QCOMPARE(HighlightedLines(memo), QList<int>{3});
      QCOMPARE(memo.textCursor().blockNumber(), 3);  // the editor went to it
      const int value = follower.Variables()[0];
      if (turn >= 0) QCOMPARE(value, turn + 1);  // every turn, with that turn's count
      turn = value;
      QVERIFY(window->Continue1->isEnabled());
      window->Continue1->trigger();
      QVERIFY(QTest::qWaitFor([&] { return !follower.Stopped(); }, 10000));
    }
    QVERIFY(QTest::qWaitFor([&] { return follower.Stopped(); }, 10000));
    window->Step1->trigger();  // SumVar: one statement on
    QVERIFY(QTest::qWaitFor([&] { return follower.Stopped() && HighlightedLines(memo) == QList<int>{4}; }, 10000));
    QCOMPARE(follower.ChangedByStep(), QSet<int>{0});
    QVERIFY(window->DebugStrip->text().contains("<b>"));  // the variable the step changed stands out

    memo.appendPlainText("{ more }");
    QVERIFY(!follower.Following());
    QVERIFY(!window->DebugMargin->isVisible());
    QVERIFY(!window->Pause1->isEnabled());
    QVERIFY(window->DebugStrip->text().contains("The text changed since the send"));
    QVERIFY(HighlightedLines(memo).isEmpty());
  }

  // Sending again is followed again, each time; the brick gone to another program slot (by the
  // remote control here, as by its Prgm button) no longer runs what was sent and is let go.
  void aSecondSendIsFollowedAndAnotherSlotEndsIt() {
    QTemporaryDir folder;
    auto window = OpenOnSimulatedBrick(folder);
    if (QTest::currentTestFailed()) return;
    CheckAndSend(*window);
    TDebugFollower& follower = *window->Debugger;
    QVERIFY2(QTest::qWaitFor([&] { return follower.Following(); }, 10000), qPrintable(follower.Reason()));
    for (int send = 0; send < 6; ++send) {
      window->Download1->trigger();
      QVERIFY2(follower.Following(), qPrintable(follower.Reason()));
    }
    QVERIFY(QTest::qWaitFor([&] { return !follower.Marks().isEmpty(); }, 10000));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->Memo1, Qt::Key_F6);  // the debugger's keys: pause, step, continue
    QVERIFY(QTest::qWaitFor([&] { return follower.Stopped(); }, 10000));
    const QList<TDebugFollower::TMark> before = follower.Marks();
    QTest::keyClick(window->Memo1, Qt::Key_F10);
    QVERIFY(QTest::qWaitFor(
        [&] { return follower.Stopped() && follower.Marks().value(0).Line != before.value(0).Line; }, 10000));
    QTest::keyClick(window->Memo1, Qt::Key_F5);
    QVERIFY(QTest::qWaitFor([&] { return !follower.Stopped(); }, 10000));
    window->RemoteControl1->trigger();
    auto* remote = window->findChild<TRemoteControlWindow*>();
    QVERIFY(remote);
    remote->ComboSlot->setCurrentIndex(2);
    remote->ButtonSlot->click();
    QVERIFY(QTest::qWaitFor([&] { return !follower.Following(); }, 10000));
    QVERIFY2(window->DebugStrip->text().contains("went to program 3"), qPrintable(window->DebugStrip->text()));
    QVERIFY(!window->DebugMargin->isVisible());
    QVERIFY(HighlightedLines(*window->Memo1).isEmpty());
  }

  void aBrickTheWindowDidNotStartIsNotOffered() {
    TPtyBrick brick;
    QVERIFY(brick.Start());
    std::unique_ptr<TFormEditProgram> window;
    QVERIFY(OpenWindow(window, TowerOnPort(1, QString::fromStdString(brick.SlavePath()))));
    CheckAndSend(*window);
    QVERIFY(!window->Debugger->Following());
    QVERIFY(!window->Pause1->isEnabled() && !window->Step1->isEnabled() && !window->Continue1->isEnabled());
    QVERIFY(!window->DebugMargin->isVisible());
    QVERIFY(window->DebugStrip->isVisible());
    QVERIFY(window->DebugStrip->text().contains("can be followed only on the simulated brick"));
  }
};

QTEST_MAIN(TstDebuggingWindow)
#include "tst_debugging_window.moc"
