// kelvaro-rcxsim: a simulated serial IR tower with an RCX on a pseudo-terminal, or with --usb a
// USB IR tower on a packet socket, for trying the program without hardware. Prints the device's
// path and serves it until SIGINT or SIGTERM.
//   kelvaro-rcxsim [--usb] [--link PATH] [--pacing] [--no-firmware] [--verbose] [--moving-sensors]

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/pty_brick.h"
#include "sim/sim_schedule.h"
#include "sim/usb_brick.h"

namespace {

struct TOptions {
  std::string Link;     // a symlink to the terminal, for a fixed name to point the program at
  bool Pacing = false;  // hold every byte for its time at 2400 baud
  bool NoFirmware = false;  // start as a brick whose batteries were out: only its ROM answers
  bool Verbose = false; // every request and reply in hex on standard error
  bool Moving = false;  // sensors 1 and 2 change on their own, for the watch window
  bool Usb = false;     // a USB tower (no echo, packets) instead of the serial one
};

const char* const Usage =
    "usage: kelvaro-rcxsim [--usb] [--link PATH] [--pacing] [--no-firmware] [--verbose] [--moving-sensors]\n";
const char* const Help =
    "\nA simulated serial IR tower with an RCX, on a pseudo-terminal, for kelvaro and kelvaro-cli without\n"
    "a brick. Prints the device's path and serves it until stopped (Ctrl+C, SIGINT or SIGTERM).\n\n"
    "  --link PATH       a symlink PATH to the device, a fixed name to point the program at\n"
    "  --usb             a USB tower instead (no echo, packets), on a socket whose path it prints\n"
    "  --pacing          every byte takes its time at 2400 baud\n"
    "  --no-firmware     a brick whose batteries were out: only its ROM answers\n"
    "  --verbose         every request and reply in hex on standard error\n"
    "  --moving-sensors  sensors 1 and 2 change on their own\n"
    "  --help, --version\n";

// --help and --version, answered before anything is served; false for other arguments.
bool Answered(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("%s%s", Usage, Help);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("kelvaro-rcxsim %s\n", KELVARO_VERSION);
      return true;
    }
  }
  return false;
}

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--link" && i + 1 < argc) options.Link = argv[++i];
    else if (arg == "--pacing") options.Pacing = true;
    else if (arg == "--no-firmware") options.NoFirmware = true;
    else if (arg == "--verbose") options.Verbose = true;
    else if (arg == "--moving-sensors") options.Moving = true;
    else if (arg == "--usb") options.Usb = true;
    else return false;
  }
  return true;
}

// Replaces only a symlink (one left by an earlier run): never a file or device of someone else's.
bool MakeLink(const std::string& link, const std::string& target) {
  struct stat info {};
  if (::lstat(link.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) {
      std::fprintf(stderr, "kelvaro-rcxsim: %s exists and is not a symlink\n", link.c_str());
      return false;
    }
    ::unlink(link.c_str());
  }
  if (::symlink(target.c_str(), link.c_str()) != 0) {
    std::fprintf(stderr, "kelvaro-rcxsim: cannot create %s: %s\n", link.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Removes the symlink on the way out if it still leads to our terminal.
void RemoveLink(const std::string& link, const std::string& target) {
  char buffer[256] = {};
  const ssize_t size = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (size > 0 && target == std::string(buffer, static_cast<size_t>(size))) ::unlink(link.c_str());
}

void LogExchanges(TSimBrick& b) {
  b.OnExchange = [](const TBytes& request, const TBytes& reply) {
    std::fprintf(stderr, "%s -> %s\n", RcxFrame::HexBytes(request).c_str(),
                 reply.empty() ? "(no reply)" : RcxFrame::HexBytes(reply).c_str());
  };
}

// A folder of this user's alone for the USB tower's socket, in the runtime folder when there is one.
std::string PrivateFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(runtime && *runtime ? runtime : temporary && *temporary ? temporary : "/tmp") +
                        "/kelvaro-rcxsim-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "kelvaro-rcxsim: cannot create a folder for the socket: %s\n", std::strerror(errno));
    return {};
  }
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  if (Answered(argc, argv)) return 0;
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "%s", Usage);
    return 2;
  }
  // Block the stop signals before the serving thread starts, so only sigwait below sees them.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  TPtyBrick pty;
  TUsbBrick usb;
  std::string device, folder;
  const auto prepare = [&options](TSimBrick& b) {
    if (options.NoFirmware) b.Rcx.RemoveFirmware();
    if (options.Verbose) LogExchanges(b);
    if (options.Moving) MoveSensors(b.Rcx, b.Now());
  };
  if (options.Usb) {
    folder = PrivateFolder();
    if (folder.empty()) return 1;
    usb.WithBrick(prepare);
    if (!usb.Start(folder + "/tower", options.Pacing)) {
      std::fprintf(stderr, "kelvaro-rcxsim: %s\n", usb.ErrorText().c_str());
      ::rmdir(folder.c_str());
      return 1;
    }
    device = usb.Path();
  } else {
    pty.WithBrick(prepare);
    if (!pty.Start(options.Pacing)) {
      std::fprintf(stderr, "kelvaro-rcxsim: %s\n", pty.ErrorText().c_str());
      return 1;
    }
    device = pty.SlavePath();
  }
  if (!options.Link.empty() && !MakeLink(options.Link, device)) return 1;
  std::printf("%s\n", device.c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stops, &signal);
  pty.Stop();
  usb.Stop();
  if (!folder.empty()) ::rmdir(folder.c_str());
  if (!options.Link.empty()) RemoveLink(options.Link, device);
  return 0;
}
