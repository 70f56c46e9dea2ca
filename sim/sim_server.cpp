#include "sim/sim_server.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "base/command_options.h"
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

bool TakeInput(const char* text, std::vector<TScriptInput>& inputs) {
  const std::optional<TScriptInput> input = ParseInputSetting(text);
  if (input) inputs.push_back(*input);
  return input.has_value();
}

}  // namespace

// The options of both programs; a program that adds one adds its row here and reads it below.
constexpr TOptionRow SimOptionTable[] = {
    {"link", 0, true, "a PATH"},         {"speed", 0, true, "a number N"}, {"input", 0, true, "N=RAW"},
    {"debug-socket", 0, true, "a PATH"}, {"pacing"},                       {"no-firmware"},
    {"verbose"},                         {"moving-sensors"},               {"usb"},
    {"outputs"},                         {"help", 'h'},                    {"version"},
};

bool ParseSimOptions(int argc, char** argv, TSimOptions& options, std::string& bad) {
  const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
  const TCommandLine line = ParseCommandLine(words, SimOptionTable);
  bad = !line.Error.empty()       ? line.Error
        : !line.Operands.empty() ? "takes options only, not " + line.Operands.front()
                                 : std::string();
  if (!bad.empty()) return false;
  if (line.Has("speed") && !TakeSpeed(line.Value("speed").c_str(), options.Speed)) {
    bad = "--speed takes a number of at least 1, not '" + line.Value("speed") + "'";
    return false;
  }
  for (const TGivenOption& option : line.Options)
    if (option.Name == "input" && !TakeInput(option.Value.c_str(), options.Inputs)) {
      bad = "--input " + option.Value + ": it takes N=RAW, N 1 to 3, RAW 0 to 1023";
      return false;
    }
  options.LinkPath = line.Value("link");
  options.DebugSocket = line.Value("debug-socket");
  options.Pacing = line.Has("pacing");
  options.NoFirmware = line.Has("no-firmware");
  options.Verbose = line.Has("verbose");
  options.Moving = line.Has("moving-sensors");
  options.Usb = line.Has("usb");
  options.Outputs = line.Has("outputs");
  options.Help = line.Has("help");
  options.Version = line.Has("version");
  return true;
}

std::string SimUsage(const std::string& name) {
  return "usage: " + name +
         " [--usb] [--link PATH] [--pacing] [--speed N] [--no-firmware] [--verbose] [--outputs]"
         " [--moving-sensors] [--input N=RAW]... [--debug-socket PATH] [--help] [--version]";
}

std::string SimOptionsHelp() {
  return "  --link PATH       a symbolic link PATH to the device, a fixed name to point the programs at\n"
         "  --usb             a USB tower instead (no echo, packets), on a socket whose path it prints\n"
         "  --pacing          every byte takes its time at 2400 baud on the wall clock, at any speed\n"
         "  --speed N         the brick's time runs N times as fast (N at least 1)\n"
         "  --no-firmware     a brick whose batteries were out: only its ROM answers\n"
         "  --verbose         every request and reply in hex on standard error\n"
         "  --outputs         every change of an output on standard output\n"
         "  --moving-sensors  the raw values of inputs 1 and 2 move on their own\n"
         "  --input N=RAW     input N (1 to 3) reads RAW (0 to 1023) at the start; repeatable\n"
         "  --debug-socket PATH  the debugging socket (default: the link's path with .debug added)\n"
         "  --help, --version this text, the version\n"
         "An option with a value takes --name=VALUE or --name VALUE; -- ends the options.\n";
}

std::string StandardInputHelp() {
  return "A line \"input N RAW\" on standard input sets input N's raw reading while it serves.\n";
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
    for (const TScriptInput& input : options.Inputs) b.Rcx.HoldSensorRaw(input.Input, input.Raw);
  });
  Served().SetSpeed(options.Speed);
  if (Usb ? !StartUsb(options.Pacing) : !PtyBrick.Start(options.Pacing))
    return Complain(Usb ? UsbBrick.ErrorText() : PtyBrick.ErrorText());
  DevicePath = Usb ? UsbBrick.Path() : PtyBrick.SlavePath();
  if (!options.LinkPath.empty()) {
    if (const std::string failed = MakeLink(options.LinkPath, DevicePath); !failed.empty()) {
      Stop();
      return Complain(failed);
    }
    LinkPath = options.LinkPath;
  }
  return StartDebugging(options.DebugSocket);
}

// Beside the link or the USB socket; a pseudo-terminal's folder is not ours, so without a link
// the socket goes in a private folder of its own, and its path is told.
bool TSimServer::StartDebugging(const std::string& path) {
  std::string socket = path;
  if (socket.empty() && (!LinkPath.empty() || Usb)) socket = (LinkPath.empty() ? DevicePath : LinkPath) + ".debug";
  if (socket.empty()) {
    DebugFolder = PrivateFolder(Program);
    if (DebugFolder.empty())
      return Complain(std::string("cannot create a folder for the debugging socket: ") + std::strerror(errno));
    socket = DebugFolder + "/debug";
    std::fprintf(stderr, "%s: debugging socket %s\n", Program.c_str(), socket.c_str());
  }
  if (Debug.Start(Served(), socket)) return true;
  const std::string failed = Debug.ErrorText();
  Stop();
  return Complain(failed);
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
  Debug.Stop();
  if (!DebugFolder.empty()) ::rmdir(DebugFolder.c_str());
  DebugFolder.clear();
  PtyBrick.Stop();
  UsbBrick.Stop();
  if (!Folder.empty()) ::rmdir(Folder.c_str());
  if (!LinkPath.empty()) RemoveLink(LinkPath, DevicePath);
  Folder.clear();
  LinkPath.clear();
}
