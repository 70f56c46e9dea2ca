// kelvaro-rcxsim: a simulated serial IR tower with an RCX on a pseudo-terminal, or with --usb a
// USB IR tower on a packet socket, for trying the program without hardware and for scripts and
// tests. Prints the device's path and serves it until SIGINT or SIGTERM (Ctrl-C stops it).
// kelvaro-brick is the same brick in a window.

#include <csignal>
#include <cstdio>

#include "sim/sim_server.h"

int main(int argc, char** argv) {
  TSimOptions options;
  std::string bad;
  if (!ParseSimOptions(argc, argv, options, bad)) {
    std::fprintf(stderr, "kelvaro-rcxsim: %s\n%s\n", bad.c_str(), SimUsage("kelvaro-rcxsim").c_str());
    return 2;
  }
  if (options.Help) {
    std::printf("%s\nServes a simulated brick behind a tower, on the device whose path it prints, until\n"
                "stopped (Ctrl-C, SIGINT or SIGTERM).\n\n%s",
                SimUsage("kelvaro-rcxsim").c_str(), SimOptionsHelp().c_str());
    return 0;
  }
  if (options.Version) {
    std::printf("kelvaro-rcxsim %s\n", KELVARO_VERSION);
    return 0;
  }
  // Block the stop signals before the serving thread starts, so only sigwait below sees them.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  TSimServer server("kelvaro-rcxsim");
  if (!server.Start(options)) return 1;
  std::printf("%s\n", server.Device().c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stops, &signal);
  server.Stop();
  return 0;
}
