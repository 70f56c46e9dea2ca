#include "sim/sim_server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/sim_schedule.h"

namespace {

// Replaces only a symlink (one left by an earlier run): never a file or device of someone else's.
std::string MakeLink(const std::string& link, const std::string& target) {
  struct stat info {};
  if (::lstat(link.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) return link + " exists and is not a symlink";
    ::unlink(link.c_str());
  }
  if (::symlink(target.c_str(), link.c_str()) != 0) return "cannot create " + link + ": " + std::strerror(errno);
  return {};
}

// Removes the symlink on the way out if it still leads to our device.
void RemoveLink(const std::string& link, const std::string& target) {
  char buffer[256] = {};
  const ssize_t size = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (size > 0 && target == std::string(buffer, static_cast<size_t>(size))) ::unlink(link.c_str());
}

// A folder of this user's alone for the USB tower's socket, in the runtime folder when there is one.
std::string PrivateFolder(const std::string& program) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(runtime && *runtime ? runtime : temporary && *temporary ? temporary : "/tmp") +
                        "/" + program + "-XXXXXX";
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

void LogExchanges(TSimBrick& b) {
  b.OnExchange = [](const TBytes& request, const TBytes& reply) {
    std::fprintf(stderr, "%s -> %s\n", RcxFrame::HexBytes(request).c_str(),
                 reply.empty() ? "(no reply)" : RcxFrame::HexBytes(reply).c_str());
  };
}

void LogOutputs(TSimBrick& b) {
  b.Rcx.OnOutputChange = [](const TSimOutputEvent& change) {
    std::printf("%s\n", OutputChangeLine(change).c_str());
    std::fflush(stdout);
  };
}

bool TakeSpeed(const char* text, double& speed) {
  char* end = nullptr;
  speed = std::strtod(text, &end);
  return end && *end == 0 && speed >= 1.0;
}

}  // namespace

bool ParseSimOptions(int argc, char** argv, TSimOptions& options, std::string& bad) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--link" && i + 1 < argc) options.LinkPath = argv[++i];
    else if (arg == "--speed" && i + 1 < argc && TakeSpeed(argv[i + 1], options.Speed)) ++i;
    else if (arg == "--pacing") options.Pacing = true;
    else if (arg == "--no-firmware") options.NoFirmware = true;
    else if (arg == "--verbose") options.Verbose = true;
    else if (arg == "--moving-sensors") options.Moving = true;
    else if (arg == "--usb") options.Usb = true;
    else if (arg == "--outputs") options.Outputs = true;
    else if (arg == "--help" || arg == "-h") options.Help = true;
    else if (arg == "--version") options.Version = true;
    else {
      bad = arg;
      return false;
    }
  }
  return true;
}

std::string SimUsage(const std::string& name) {
  return "usage: " + name +
         " [--usb] [--link PATH] [--pacing] [--speed N] [--no-firmware] [--verbose] [--outputs]"
         " [--moving-sensors] [--help] [--version]";
}

std::string SimOptionsHelp() {
  return "  --link PATH       a symbolic link PATH to the device, a fixed name to point the programs at\n"
         "  --usb             a USB tower instead (no echo, packets), on a socket whose path it prints\n"
         "  --pacing          every byte takes its time at 2400 baud\n"
         "  --speed N         the brick's time runs N times as fast (N at least 1)\n"
         "  --no-firmware     a brick whose batteries were out: only its ROM answers\n"
         "  --verbose         every request and reply in hex on standard error\n"
         "  --outputs         every change of an output on standard error\n"
         "  --moving-sensors  the raw values of inputs 1 and 2 move on their own\n"
         "  --help, --version this text, the version\n";
}

std::string OutputChangeLine(const TSimOutputEvent& change) {
  char line[80];
  const uint8_t state = change.State;
  const char* mode = state & 0x80 ? "on" : state & 0x40 ? "off" : "float";
  std::snprintf(line, sizeof line, "output %c %s %s %d at %.3f", 'A' + change.Output, mode,
                state & 0x08 ? "reverse" : "forward", state & 0x07,
                std::chrono::duration<double>(change.At).count());
  return line;
}

bool TSimServer::Complain(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", Program.c_str(), what.c_str());
  return false;
}

bool TSimServer::Start(const TSimOptions& options) {
  Usb = options.Usb;
  Served().WithBrick([&options](TSimBrick& b) {
    if (options.NoFirmware) b.Rcx.RemoveFirmware();
    if (options.Verbose) LogExchanges(b);
    if (options.Outputs) LogOutputs(b);
    if (options.Moving) MoveSensors(b.Rcx, b.Now());
  });
  Served().SetSpeed(options.Speed);
  if (Usb ? !StartUsb(options.Pacing) : !PtyBrick.Start(options.Pacing))
    return Complain(Usb ? UsbBrick.ErrorText() : PtyBrick.ErrorText());
  DevicePath = Usb ? UsbBrick.Path() : PtyBrick.SlavePath();
  if (options.LinkPath.empty()) return true;
  const std::string failed = MakeLink(options.LinkPath, DevicePath);
  if (!failed.empty()) {
    Stop();
    return Complain(failed);
  }
  LinkPath = options.LinkPath;
  return true;
}

bool TSimServer::StartUsb(bool pacing) {
  Folder = PrivateFolder(Program);
  if (Folder.empty()) return Complain(std::string("cannot create a folder for the socket: ") + std::strerror(errno));
  if (UsbBrick.Start(Folder + "/tower", pacing)) return true;
  ::rmdir(Folder.c_str());
  Folder.clear();
  return false;
}

void TSimServer::Stop() {
  PtyBrick.Stop();
  UsbBrick.Stop();
  if (!Folder.empty()) ::rmdir(Folder.c_str());
  if (!LinkPath.empty()) RemoveLink(LinkPath, DevicePath);
  Folder.clear();
  LinkPath.clear();
}
