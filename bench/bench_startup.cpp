// Start-up with four serial devices that open but where no tower answers: the time to a shown
// window (the link test runs only after the window is on the screen), and, apart, the time until
// that start-up link test has given up on all four ports.
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "driver/tower_spirit.h"
#include "window/form_edit_program.h"

namespace {

// Four pseudo-terminals, both sides held open; nothing ever answers on them.
struct TSilentDevices {
  std::vector<int> Fds;
  QStringList Paths;
  TSilentDevices() {
    for (int i = 0; i < 4; ++i) {
      int master = -1, slave = -1;
      char name[128] = {};
      if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) continue;
      termios raw{};
      ::tcgetattr(master, &raw);
      ::cfmakeraw(&raw);
      ::tcsetattr(master, TCSANOW, &raw);
      Fds.insert(Fds.end(), {master, slave});
      Paths << QString::fromLatin1(name);
    }
  }
  ~TSilentDevices() {
    for (int fd : Fds) ::close(fd);
  }
};

std::unique_ptr<TFormEditProgram> NewWindow(const QStringList& paths) {
  auto spirit = std::make_unique<TTowerSpirit>([paths](int port) { return paths.value(port - 1); });
  return std::make_unique<TFormEditProgram>(std::move(spirit));
}

void WaitForStartupLinkTest(TFormEditProgram& window) {
  if (!QTest::qWaitFor([&window] { return !window.Session.StartupLinkTestPending(); }, 60000))
    qWarning("no start-up link test");
}

void StartToShownWindowWithFourSilentDevices(benchmark::State& state) {
  TSilentDevices devices;
  if (devices.Paths.size() != 4) state.SkipWithError("no pseudo-terminals");
  for (auto _ : state) {
    auto window = NewWindow(devices.Paths);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) state.SkipWithError("the window never showed");
    state.PauseTiming();
    WaitForStartupLinkTest(*window);
    window.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(StartToShownWindowWithFourSilentDevices)->Unit(benchmark::kMillisecond)->Iterations(5);

void StartupLinkTestOverFourSilentDevices(benchmark::State& state) {
  TSilentDevices devices;
  if (devices.Paths.size() != 4) state.SkipWithError("no pseudo-terminals");
  for (auto _ : state) {
    state.PauseTiming();
    auto window = NewWindow(devices.Paths);
    window->show();
    state.ResumeTiming();
    WaitForStartupLinkTest(*window);
    state.PauseTiming();
    window.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(StartupLinkTestOverFourSilentDevices)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
