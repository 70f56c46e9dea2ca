// kelvaro-rcxsim: a simulated serial IR tower with an RCX on a pseudo-terminal, or with --usb a
// USB IR tower on a packet socket, for trying the program without hardware and for scripts and
// tests. Prints the device's path and serves it until SIGINT or SIGTERM (Ctrl-C stops it); lines
// on standard input move its inputs (sim/script_inputs.h).
// kelvaro-brick is the same brick in a window.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "sim/sim_server.h"

namespace {

// Serves until a stop signal comes, carrying out the lines of standard input meanwhile.
void ServeUntilStopped(TSimServer& server, int stops) {
  TLineReader lines;
  pollfd watched[2] = {{stops, POLLIN, 0}, {StandardInputReadable() ? STDIN_FILENO : -1, POLLIN, 0}};
  for (;;) {
    if (::poll(watched, 2, -1) < 0 && errno != EINTR) return;
    if (watched[0].revents) return;
    if (!watched[1].revents) continue;
    if (!TakeInputLines(lines, server.Served(), "kelvaro-rcxsim")) watched[1].fd = -1;  // its end: serve on
  }
}

}  // namespace

int main(int argc, char** argv) {
  TSimOptions options;
  std::string bad;
  if (!ParseSimOptions(argc, argv, options, bad)) {
    std::fprintf(stderr, "kelvaro-rcxsim: %s\n%s\n", bad.c_str(), SimUsage("kelvaro-rcxsim").c_str());
    return 2;
  }
  if (options.Help) {
    std::printf("%s\nServes a simulated brick behind a tower, on the device whose path it prints, until\n"
                "stopped (Ctrl-C, SIGINT or SIGTERM).\n\n%s\n%s",
                SimUsage("kelvaro-rcxsim").c_str(), SimOptionsHelp().c_str(), StandardInputHelp().c_str());
    return 0;
  }
  if (options.Version) {
    std::printf("kelvaro-rcxsim %s\n", KELVARO_VERSION);
    return 0;
  }
  // Block the stop signals before the serving thread starts, so only the signalfd below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  const int stops = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (stops < 0) {
    std::perror("kelvaro-rcxsim: signalfd");
    return 1;
  }

  TSimServer server("kelvaro-rcxsim");
  if (!server.Start(options)) return 1;
  std::printf("%s\n", server.Device().c_str());
  std::fflush(stdout);
  ServeUntilStopped(server, stops);
  server.Stop();
  ::close(stops);
  return 0;
}
