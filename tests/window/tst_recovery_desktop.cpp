// Two real window programs on an X display of the test's own, started as a user starts them, in
// one home folder that holds two programs kept by an earlier session: each start offers both, and
// each window opens a different one with the Open button's access letter (Alt+O) and keeps the
// other (Escape). One signal to each then ends them at once, as a logout does: each keeps the
// program it holds, with its own user strings, under a name of its own.
#include <xcb/xcb.h>

#include <QDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "tests/support/desktop_session.h"
#include "tests/support/program_process.h"
#include "tests/support/x_key_press.h"

namespace {

// In the X server's default keyboard map.
constexpr xcb_keycode_t KeyEscape = 9;
constexpr xcb_keycode_t KeyO = 32;

// The top-level windows of other programs on the display, and key presses sent to them.
class TDisplay {
 public:
  TDisplay() : Connection(xcb_connect(nullptr, nullptr)) {
    Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
    Pid = Atom("_NET_WM_PID");
    Name = Atom("_NET_WM_NAME");
    Utf8 = Atom("UTF8_STRING");
  }
  ~TDisplay() { xcb_disconnect(Connection); }

  // A shown top-level window of the process with this title; XCB_NONE while there is none.
  xcb_window_t Shown(qint64 pid, const QByteArray& title) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Root), nullptr), &std::free);
    if (!tree) return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
      if (IsViewable(children[i]) && Property(children[i], Pid, XCB_ATOM_CARDINAL) == PidBytes(pid) &&
          Property(children[i], Name, Utf8) == title)
        return children[i];
    return XCB_NONE;
  }

  // Two programs' boxes take the X input focus from each other as they come up, and a box without
  // it drops the keys: the box is given the focus first, as a click on it would.
  void PressKey(xcb_window_t target, xcb_keycode_t key, uint16_t state = 0) {
    xcb_set_input_focus(Connection, XCB_INPUT_FOCUS_POINTER_ROOT, target, XCB_CURRENT_TIME);
    SendXKeyPress(Connection, target, key, state);
  }

 private:
  xcb_atom_t Atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 0, uint16_t(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  }
  bool IsViewable(xcb_window_t window) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(Connection, xcb_get_window_attributes(Connection, window), nullptr),
        &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  }
  QByteArray Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(Connection, xcb_get_property(Connection, 0, window, property, type, 0, 256), nullptr),
        &std::free);
    if (!reply) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
  }
  static QByteArray PidBytes(qint64 pid) {
    const uint32_t value = uint32_t(pid);
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
  }

  xcb_connection_t* Connection;
  xcb_window_t Root = XCB_NONE;
  xcb_atom_t Pid = XCB_ATOM_NONE;
  xcb_atom_t Name = XCB_ATOM_NONE;
  xcb_atom_t Utf8 = XCB_ATOM_NONE;
};

// The start's offer as each window answers it: the first offer, then the second.
struct TAnswers {
  xcb_keycode_t First;
  uint16_t FirstState;
  xcb_keycode_t Second;
  uint16_t SecondState;
};

}  // namespace

class TestRecoveryDesktop : public QObject {
  Q_OBJECT

 private slots:
  void twoWindowsEndedTogetherKeepTheirOwnPrograms() {
    QTemporaryDir folder;
    const QString home = folder.filePath("home");
    QVERIFY(QDir(folder.path()).mkpath("home"));
    QVERIFY(WriteFile(folder, "home/Unsaved program 2027-01-01 10.00.00.KLX", "On(A)\r\n").size());
    QVERIFY(WriteFile(folder, "home/Unsaved program 2027-01-01 10.00.00.KLN", "#define(A,1)\r\n").size());
    QVERIFY(WriteFile(folder, "home/Unsaved program 2027-01-01 10.00.01.KLX", "On(B)\r\n").size());
    QVERIFY(WriteFile(folder, "home/Unsaved program 2027-01-01 10.00.01.KLN", "#define(B,2)\r\n").size());
    QTemporaryDir towers[2];
    std::unique_ptr<TRcxSimProcess> sims[2];
    TTestBoundProcess windows[2];
    const TAnswers answers[2] = {{KeyO, XCB_MOD_MASK_1, KeyEscape, 0}, {KeyEscape, 0, KeyO, XCB_MOD_MASK_1}};
    TDisplay display;
    for (int i = 0; i < 2; ++i) {
      sims[i] = std::make_unique<TRcxSimProcess>(towers[i]);
      QVERIFY(sims[i]->Ready());
      QProcessEnvironment environment = ProgramEnvironment(folder);
      environment.insert("HOME", home);
      environment.insert("XDG_STATE_HOME", folder.filePath("state"));
      windows[i].setProcessEnvironment(environment);
      QVERIFY(windows[i].Launch(KELVARO_PROGRAM, {"--tower", sims[i]->LinkPath}));
    }
    for (int i = 0; i < 2; ++i) Answer(display, windows[i].processId(), answers[i]);
    for (TTestBoundProcess& window : windows) QCOMPARE(::kill(pid_t(window.processId()), SIGTERM), 0);
    for (TTestBoundProcess& window : windows) {
      QVERIFY(window.waitForFinished(10000));
      QCOMPARE(window.exitCode(), 128 + SIGTERM);
    }
    QStringList kept = QDir(home).entryList({"*.KLX"}, QDir::Files);
    kept.removeAll("Unsaved program 2027-01-01 10.00.00.KLX");
    kept.removeAll("Unsaved program 2027-01-01 10.00.01.KLX");
    QCOMPARE(kept.size(), 2);
    QSet<QByteArray> sources;
    for (const QString& name : kept) {
      const QByteArray source = FileBytes(home + '/' + name);
      sources << source;
      QCOMPARE(FileBytes(home + '/' + name.chopped(1) + 'N'),
               source == "On(A)\r\n" ? QByteArray("#define(A,1)\r\n") : QByteArray("#define(B,2)\r\n"));
    }
    QCOMPARE(sources, (QSet<QByteArray>{"On(A)\r\n", "On(B)\r\n"}));
  }

 private:
  // Each offer is a box of its own: the second is answered once the first has gone. A key that
  // reaches a box before it takes keys (a loaded machine maps it early) is sent again while that
  // box is still shown.
  static void Answer(TDisplay& display, qint64 pid, const TAnswers& answers) {
    xcb_window_t first = XCB_NONE;
    QVERIFY(QTest::qWaitFor([&] { return (first = display.Shown(pid, "Confirm")) != XCB_NONE; }, 30000));
    QVERIFY(PressUntilGone(display, pid, first, answers.First, answers.FirstState));
    xcb_window_t second = XCB_NONE;
    QVERIFY(QTest::qWaitFor([&] { return (second = display.Shown(pid, "Confirm")) != XCB_NONE && second != first; },
                            30000));
    QVERIFY(PressUntilGone(display, pid, second, answers.Second, answers.SecondState));
    // A box gone from the screen may still be inside its own loop; the program it opened is in the
    // window once the window's caption names an untitled program.
    QVERIFY(QTest::qWaitFor([&] { return display.Shown(pid, "Kelvaro Version 2.0 # ") != XCB_NONE; }, 30000));
  }

  static bool PressUntilGone(TDisplay& display, qint64 pid, xcb_window_t box, xcb_keycode_t key, uint16_t state) {
    for (int tries = 0; tries < 15; ++tries) {
      display.PressKey(box, key, state);
      if (QTest::qWaitFor([&] { return display.Shown(pid, "Confirm") != box; }, 2000)) return true;
    }
    return false;
  }

  static QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }
};

int main(int argc, char** argv) { return ExecOnOwnX<TestRecoveryDesktop, QApplication>(argc, argv); }
#include "tst_recovery_desktop.moc"
