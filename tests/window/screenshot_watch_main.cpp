// kelvaro-watch-screenshot: the README's picture of the watch window. The real main window finds
// the simulated brick on a pseudo-terminal at start-up; "Watch..." then watches two scripted
// sensors and a timer for a while, the brick falling silent for a moment on the way (the gap in
// the lines), and the window is saved with grab().
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "driver/tower_spirit.h"
#include "sim/pty_brick.h"
#include "sim/sim_schedule.h"
#include "window/form_edit_program.h"
#include "window/watch_window.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWatchedMs = 16000;
constexpr int kSilentFromMs = 7000, kSilentUntilMs = 8500;

void ScriptSensors(TSimBrick& brick) {
  MoveSensors(brick.Rcx, brick.Now());
  brick.Rcx.Execute({0xA1, 0});  // timer 1 counts from now
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvaro-watch-screenshot PICTURE.png\n");
    return 2;
  }
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  TPtyBrick brick;
  if (!brick.Start()) {
    std::fprintf(stderr, "kelvaro-watch-screenshot: %s\n", brick.ErrorText().c_str());
    return 1;
  }
  const QString path = QString::fromStdString(brick.SlavePath());
  TFormEditProgram window(std::make_unique<TTowerSpirit>([path](int port) { return port == 1 ? path : QString(); }));
  window.Beep = [] {};
  window.show();
  if (!QTest::qWaitFor([&window] { return !window.Session.StartupLinkTestPending(); })) return 1;
  window.Watch1->trigger();
  TWatchWindow* watch = window.WatchWindow;
  watch->resize(900, 520);
  if (!QTest::qWaitForWindowExposed(watch)) return 1;
  brick.WithBrick(ScriptSensors);
  for (TWatchSource source : {TWatchSource{9, 0}, TWatchSource{9, 1}, TWatchSource{1, 0}}) watch->Tick(source, true);
  watch->ButtonWatch->click();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kWatchedMs) {
    const qint64 ms = clock.elapsed();
    const bool silent = ms >= kSilentFromMs && ms < kSilentUntilMs;
    brick.WithBrick([silent](TSimBrick& b) { b.Faults.DropReplies = silent ? -1 : 0; });
    QTest::qWait(50);
  }
  if (!watch->Watching() || watch->Sampler.Silent()) {
    std::fprintf(stderr, "kelvaro-watch-screenshot: the watch did not go on to the end\n");
    return 1;
  }
  return watch->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
