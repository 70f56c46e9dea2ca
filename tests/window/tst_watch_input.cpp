// The watch window answers the user at its shortest interval, where one poll follows another:
// on an X display of the test's own, a click on "Pause", a click on the "Datalog" tab and the
// window manager's request to close the window, sent as the X server sends them, each take
// effect while the watch runs. The brick is the simulated one, paced at 2400 baud, on port 1.
#include <xcb/xcb.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "sim/pty_brick.h"
#include "tests/support/desktop_session.h"
#include "tests/support/window_on_brick.h"
#include "window/form_edit_program.h"
#include "window/watch_chart.h"
#include "window/watch_window.h"

namespace {

xcb_connection_t* Connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root; }

// Waits until the X server has every request sent so far.
void Sync() { free(xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr)); }

// A left click at this point of the widget, as the X server would send it to its window.
void ClickAt(QWidget* widget, QPoint local) {
  QWidget* window = widget->window();
  const QPoint at = widget->mapTo(window, local), global = widget->mapToGlobal(local);
  const xcb_window_t target = static_cast<xcb_window_t>(window->winId());
  for (const uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
    xcb_button_press_event_t event{};
    event.response_type = type;
    event.detail = 1;
    event.time = XCB_CURRENT_TIME;
    event.root = Root();
    event.event = target;
    event.child = XCB_NONE;
    event.root_x = static_cast<int16_t>(global.x());
    event.root_y = static_cast<int16_t>(global.y());
    event.event_x = static_cast<int16_t>(at.x());
    event.event_y = static_cast<int16_t>(at.y());
    event.state = type == XCB_BUTTON_RELEASE ? uint16_t(XCB_BUTTON_MASK_1) : uint16_t(0);
    event.same_screen = 1;
    xcb_send_event(Connection(), 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  }
  Sync();
}

xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(Connection(), xcb_intern_atom(Connection(), 0, uint16_t(strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(reply);
  return atom;
}

// The window manager's request to close the window (its title bar's close button).
void AskToClose(QWidget* window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window->winId());
  event.type = Atom("WM_PROTOCOLS");
  event.data.data32[0] = Atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(Connection(), 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  Sync();
}

using TUserAction = std::function<void(TWatchWindow&)>;
using TOutcome = std::function<bool(const TWatchWindow&)>;

}  // namespace

Q_DECLARE_METATYPE(TUserAction)
Q_DECLARE_METATYPE(TOutcome)

class TstWatchInput : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TFormEditProgram> Window;

 private slots:
  void init() {
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(true), Brick->ErrorText().c_str());
    QVERIFY(OpenWindow(Window, TowerOnPort(1, QString::fromStdString(Brick->SlavePath())), 10000));
    QVERIFY(Window->CheckBox3->isChecked());
  }

  void cleanup() {
    Window.reset();
    Brick.reset();
  }

  void theUserIsAnsweredAtTheShortestInterval_data() {
    QTest::addColumn<TUserAction>("action");
    QTest::addColumn<TOutcome>("outcome");
    QTest::newRow("Pause") << TUserAction([](TWatchWindow& w) {
      ClickAt(w.ButtonWatch, w.ButtonWatch->rect().center());
    }) << TOutcome([](const TWatchWindow& w) { return !w.Watching(); });
    QTest::newRow("the Datalog tab")
        << TUserAction([](TWatchWindow& w) {
             QTabBar* bar = w.Tabs->tabBar();
             ClickAt(bar, bar->tabRect(1).center());
           })
        << TOutcome([](const TWatchWindow& w) { return w.Tabs->currentWidget() == w.ChartDatalog; });
    QTest::newRow("closing the window") << TUserAction([](TWatchWindow& w) {
      AskToClose(&w);
    }) << TOutcome([](const TWatchWindow& w) { return !w.isVisible() && !w.Watching(); });
  }
  void theUserIsAnsweredAtTheShortestInterval() {
    QFETCH(TUserAction, action);
    QFETCH(TOutcome, outcome);
    Window->Watch1->trigger();
    TWatchWindow* watch = Window->WatchWindow.data();
    QVERIFY(QTest::qWaitForWindowExposed(watch));
    for (TWatchSource source : {TWatchSource{0, 0}, TWatchSource{0, 1}, TWatchSource{9, 0}, TWatchSource{1, 0}})
      watch->Tick(source, true);
    watch->SpinInterval->setValue(watch->SpinInterval->minimum());
    watch->ButtonWatch->click();
    QTRY_VERIFY_WITH_TIMEOUT(watch->Sampler.Record.Lines.size() == 4, 5000);  // a whole round is in
    action(*watch);
    // Well within what the watch takes for a few rounds; without an answer the watch went on for ever.
    QTRY_VERIFY_WITH_TIMEOUT(outcome(*watch), 5000);
    watch->close();
    QTRY_VERIFY(!Window->Session.Busy());
  }
};

int main(int argc, char** argv) { return ExecOnOwnX<TstWatchInput, QApplication>(argc, argv); }
#include "tst_watch_input.moc"
