// On a Wayland desktop: the window on a headless Weston through Qt's Wayland plugin, a check
// error box opened and closed again and again under the busy pointer, and the real program
// started as a user starts it, from a Wayland session and with the platform asked for by name,
// known to the compositor by its desktop entry's name.
#include <QAction>
#include <QMessageBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QProcess>
#include <QTest>
#include <QWindow>
#include <functional>

#include "tests/support/desktop_session.h"
#include "tests/window/window_test_support.h"
#include "window/application.h"

namespace {

TDesktopSession* Session = nullptr;

struct TProgramRun {
  bool Started = false;
  bool StillRunning = false;  // after the program had time to start and show its window
  QString Errors;             // what it printed, the Wayland protocol log included
};

// Starts the program with the given environment, lets it run for a while, then ends it.
TProgramRun RunProgram(const QProcessEnvironment& environment) {
  TTestBoundProcess program;
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::SeparateChannels);
  TProgramRun run;
  run.Started = program.Launch(KELVARO_PROGRAM, {});
  QElapsedTimer clock;
  clock.start();
  while (run.Started && !clock.hasExpired(2500) && program.state() == QProcess::Running) program.waitForFinished(100);
  run.StillRunning = program.state() == QProcess::Running;
  program.Stop();
  run.Errors = QString::fromLocal8Bit(program.readAllStandardError());
  return run;
}

QProcessEnvironment ProgramEnvironment(const QTemporaryDir& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("DISPLAY");
  environment.insert("HOME", home.path());
  environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
  environment.insert("KELVARO_TOWER", home.filePath("no-tower"));  // no serial port is touched
  environment.insert("WAYLAND_DEBUG", "1");                        // the protocol log shows the window
  return environment;
}

// Closes the box once the compositor has shown its last frame. Qt's Wayland plugin (6.4) destroys
// a window's pending frame callback when the window hides, while its event thread may be handling
// that callback's "done" at the same moment: a double destroy, which libwayland's wl_proxy_unref
// assertion aborts on, about once in 3000 boxes closed at a random moment. The plugin delivers an
// update request only after the frame callback has come back, so closing the box inside that
// event leaves nothing pending to race on.
class TCloseWhenShown : public QObject {
 public:
  TCloseWhenShown(QWidget* widget, std::function<void()> close)
      : Window(widget->windowHandle()), Close(std::move(close)) {
    Window->installEventFilter(this);
    Window->requestUpdate();
  }
  bool Closed = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != Window || event->type() != QEvent::UpdateRequest || Closed) return false;
    Window->removeEventFilter(this);
    Closed = true;
    Close();
    return true;
  }

 private:
  QWindow* Window;
  std::function<void()> Close;
};

}  // namespace

class TestWayland : public QObject {
  Q_OBJECT

 private slots:
  void runsOnQtsWaylandPlugin() { QCOMPARE(QGuiApplication::platformName(), QString("wayland")); }

  // The compositor's frame (drawn by the window itself here) takes rows of the window's size: the
  // strip under the editors and the editors stay inside what is seen, without scrolling.
  void theStripIsInSightInsideTheFrame() {
    TWindowUnderTest window;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.Window.get()));
    QVERIFY(QTest::qWaitFor([&] { return !window->Session.StartupLinkTestPending(); }));
    window->LabelSendProgress->setText("Sending: 342 of 1500 records, about 1 min 57 s left");
    window->LabelSendProgress->show();
    auto* scroll = qobject_cast<QScrollArea*>(window->centralWidget());
    QVERIFY(scroll);
    QTRY_COMPARE(scroll->verticalScrollBar()->maximum() + scroll->horizontalScrollBar()->maximum(), 0);
    for (QWidget* control : {(QWidget*)window->LabelSendProgress, (QWidget*)window->Memo1, (QWidget*)window->Memo2}) {
      const QRect seen(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
      QVERIFY(scroll->viewport()->rect().contains(seen));
    }
  }

  // The box of a failing check opens while the busy pointer is on and closes again; the still
  // hourglass survives every round (the theme's animated cursor crashed here). The start-up link
  // test is over first, so that it never runs inside a box's loop, and every window closes only
  // once the compositor has shown it.
  void checkErrorBoxOpensAndClosesUnderTheBusyPointer() {
    TWindowUnderTest window;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.Window.get()));
    QVERIFY(QTest::qWaitFor([&window] { return !window->Session.StartupLinkTestPending(); }));
    window->Memo1->setPlainText("On(Motor_X)");
    for (int round = 0; round < 21; ++round) {
      QString shown;
      bool busy = false;
      AnswerModal<QMessageBox>([&](QMessageBox* box) {
        QVERIFY(QTest::qWaitForWindowExposed(box));
        shown = box->text();
        busy = IsBusyCursor(window->Memo1->viewport()->cursor());
        TCloseWhenShown closer(box, [box] { box->accept(); });
        QVERIFY(QTest::qWaitFor([&closer] { return closer.Closed; }));
      });
      window->Check1->trigger();
      QVERIFY(!shown.isEmpty());
      QVERIFY(busy);
      QVERIFY(!IsBusyCursor(window->Memo1->viewport()->cursor()));
    }
    QCOMPARE(window.Beeps, 21);
    TCloseWhenShown closer(window.Window.get(), [&window] { window->hide(); });
    QVERIFY(QTest::qWaitFor([&closer] { return closer.Closed; }));
  }

  // The real program, started from a Wayland session (the platform chosen by Qt) and with
  // QT_QPA_PLATFORM=wayland, finds the plugin and shows its window on the compositor.
  void realProgramStartsOnWayland_data() {
    QTest::addColumn<bool>("named");
    QTest::newRow("from a Wayland session") << false;
    QTest::newRow("QT_QPA_PLATFORM=wayland") << true;
  }
  void realProgramStartsOnWayland() {
    QFETCH(bool, named);
    QTemporaryDir home;
    QProcessEnvironment environment = ProgramEnvironment(home);
    if (named)
      environment.insert("QT_QPA_PLATFORM", "wayland");
    else
      environment.insert("XDG_SESSION_TYPE", "wayland");
    const TProgramRun run = RunProgram(environment);
    QVERIFY(run.Started);
    QVERIFY2(run.StillRunning, qPrintable(run.Errors.right(2000)));
    QVERIFY2(!run.Errors.contains("Could not find the Qt platform plugin"), qPrintable(run.Errors.right(2000)));
    QVERIFY2(run.Errors.contains("xdg_toplevel@") && run.Errors.contains("set_title(\"Kelvaro Version 2.0\")"),
             qPrintable(run.Errors.right(2000)));
    // The compositor finds the desktop entry, and so the icon, by the application's id.
    QVERIFY(run.Errors.contains("set_app_id(\"kelvaro\")"));
  }
};

int main(int argc, char** argv) {
  TDesktopSession session;
  if (!session.StartWayland()) {
    std::printf("SKIP: no headless Wayland compositor: %s\n", qPrintable(session.Reason()));
    return SkippedExitCode;
  }
  Session = &session;
  qputenv("QT_QPA_PLATFORM", "wayland");
  TApplication app(argc, argv);
  TestWayland test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_wayland.moc"
