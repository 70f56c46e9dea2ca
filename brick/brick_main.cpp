// kelvaro-brick: the simulated brick in a window, served behind a tower exactly as kelvaro-rcxsim
// serves it (a pseudo-terminal, or with --usb a USB tower's socket), with the same options.
// Prints the device's path and serves it until the window is closed, or SIGINT or SIGTERM. Lines
// on standard input move its inputs as in kelvaro-rcxsim, and the window's controls follow.

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

#include "brick/brick_window.h"
#include "sim/sim_server.h"
#include "window/display_start.h"

namespace {

// SIGINT and SIGTERM end the event loop like closing the window, so the link is removed.
int StopSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  return ::signalfd(-1, &stops, SFD_CLOEXEC);
}

// Standard input's lines, carried out as they come; its end leaves the brick served.
class TInputLines {
 public:
  explicit TInputLines(TBrickThread& brick) : Brick(brick), Notifier(STDIN_FILENO, QSocketNotifier::Read) {
    Notifier.setEnabled(StandardInputReadable());
    QObject::connect(&Notifier, &QSocketNotifier::activated, [this] { Take(); });
  }

 private:
  void Take() {
    if (!TakeInputLines(Lines, Brick, "kelvaro-brick")) Notifier.setEnabled(false);
  }

  TBrickThread& Brick;
  QSocketNotifier Notifier;
  TLineReader Lines;
};

}  // namespace

int main(int argc, char** argv) {
  TSimOptions options;
  std::string bad;
  if (!ParseSimOptions(argc, argv, options, bad)) {
    std::fprintf(stderr, "kelvaro-brick: %s\n%s\n", bad.c_str(), SimUsage("kelvaro-brick").c_str());
    return 2;
  }
  if (options.Help || options.Version) {
    std::printf("%s\n", options.Version ? "kelvaro-brick " KELVARO_VERSION
                                        : (SimUsage("kelvaro-brick") +
                                           "\nShows a simulated brick served behind a tower "
                                           "until its window is closed.\n\n" +
                                           SimOptionsHelp() + "\n" + StandardInputHelp())
                                              .c_str());
    return 0;
  }
  const int stops = StopSignals();  // before any thread starts, so that every thread blocks them
  TDisplayStart start("kelvaro-brick");
  QApplication application(argc, argv);
  start.Reached();
  application.setApplicationName("kelvaro-brick");
  TSimServer server("kelvaro-brick");
  if (!server.Start(options)) return 1;
  std::printf("%s\n", server.Device().c_str());
  std::fflush(stdout);

  QSocketNotifier stopped(stops, QSocketNotifier::Read);
  QObject::connect(&stopped, &QSocketNotifier::activated, &application, &QApplication::quit);
  TBrickWindow window(server.Served(), QString::fromStdString(server.Name()));
  window.StopText = [&server] { return server.Debugging().StopText(); };
  window.show();
  TInputLines lines(server.Served());
  const int result = application.exec();
  server.Stop();
  ::close(stops);
  return result;
}
