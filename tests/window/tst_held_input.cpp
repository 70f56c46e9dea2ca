// The user's input waits while a call on the brick waits on the line: on an X display of the
// test's own, a key pressed during a poll's call reaches Memo1 only once the call is over, while
// the window repaints meanwhile. The brick is the simulated one, paced at 2400 baud, on port 1.
#include <xcb/xcb.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "sim/pty_brick.h"
#include "tests/support/desktop_session.h"
#include "tests/support/nesting_spirit.h"
#include "tests/support/paint_watch.h"
#include "tests/support/window_on_brick.h"
#include "tests/support/x_key_press.h"
#include "window/form_edit_program.h"

namespace {

constexpr xcb_keycode_t kKeyX = 53;  // "x" in the X server's default keyboard map

// A key press and release as the X server would send them to the window.
void PressKey(QWidget* window, xcb_keycode_t key) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  SendXKeyPress(x11->connection(), static_cast<xcb_window_t>(window->winId()), key);
}

}  // namespace

class TstHeldInput : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TFormEditProgram> Window;
  TNestingSpirit* Spirit = nullptr;  // owned by the window

 private slots:
  void init() {
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(true), Brick->ErrorText().c_str());
    const QString path = QString::fromStdString(Brick->SlavePath());
    auto spirit = std::make_unique<TNestingSpirit>(TowerOnPort(1, path));
    Spirit = spirit.get();
    QVERIFY(OpenWindow(Window, std::move(spirit), 10000));
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QVERIFY(Window->CheckBox3->isChecked());
  }

  void cleanup() {
    Window.reset();
    Brick.reset();
  }

  void aKeyPressedDuringACallWaitsForItsEnd() {
    Window->SpeedButtonPollClick();
    Window->ComboBoxSource->setEditText("0-Variable");
    Window->ComboboxNumber->setEditText("3");
    Window->Memo1->setFocus();
    QTRY_VERIFY(Window->Memo1->hasFocus());
    bool pressedInCall = false;
    QTimer::singleShot(20, this, [this, &pressedInCall] {
      pressedInCall = Spirit->Depth > 0;
      PressKey(Window.get(), kKeyX);
    });
    TPaintWatch watch(Window.get());
    watch.Watch([this] { Window->ButtonPollOnce->click(); });

    QVERIFY(pressedInCall);
    QVERIFY(watch.Paints > 0);
    QCOMPARE(Window->Memo1->toPlainText(), QString());  // held while the poll waited on the line
    QVERIFY(!Window->EditResult->text().isEmpty());
    QTRY_COMPARE(Window->Memo1->toPlainText(), QString("x"));
    QCOMPARE(Spirit->Nested, 0);
  }
};

int main(int argc, char** argv) { return ExecOnOwnX<TstHeldInput, QApplication>(argc, argv); }
#include "tst_held_input.moc"
