#pragma once
// What kelvaro-rcxsim and kelvaro-brick share to serve the simulated brick: their options, the
// brick on a pseudo-terminal or behind a USB tower's socket, the --link symlink made and removed,
// and the logs on the standard streams. No Qt here.

#include <string>
#include <vector>

#include "sim/debug_channel.h"
#include "sim/pty_brick.h"
#include "sim/script_inputs.h"
#include "sim/usb_brick.h"

struct TSimOptions {
  std::string Link;         // a symlink to the device, for a fixed name to point a host at
  bool Pacing = false;      // hold every byte for its time at 2400 baud
  bool NoFirmware = false;  // start as a brick whose batteries were out: only its ROM answers
  bool Verbose = false;     // every request and reply in hex on standard error
  bool Moving = false;      // inputs 1 and 2 change on their own, for the watch window
  bool Usb = false;         // a USB tower (no echo, packets) instead of the serial one
  bool Outputs = false;     // every change of an output on standard output
  bool Help = false;        // --help: the usage, and nothing served
  bool Version = false;     // --version
  double Speed = 1.0;       // --speed N: the brick's time N times as fast as the wall clock
  std::vector<TScriptInput> Inputs;  // --input N=RAW: raw readings at the start
  std::string DebugSocket;  // --debug-socket PATH; by default the link's path with ".debug"
};

// The options of both programs; false, with what is wrong in `bad` ("unknown option --fast").
bool ParseSimOptions(int argc, char** argv, TSimOptions& options, std::string& bad);
// The usage line of the program `name`.
std::string SimUsage(const std::string& name);
// One line per option, for --help.
std::string SimOptionsHelp();
// What standard input takes, for --help.
std::string StandardInputHelp();
// The line of output for an output's change: "output A on forward 7 at 1.234".
std::string OutputChangeLine(const TSimOutputEvent& change);

class TSimServer {
 public:
  explicit TSimServer(std::string program) : Program(std::move(program)) {}
  TSimServer(const TSimServer&) = delete;
  TSimServer& operator=(const TSimServer&) = delete;
  ~TSimServer() { Stop(); }

  // Prepares the brick by the options and serves it; false after a message on standard error.
  bool Start(const TSimOptions& options);
  // Stops serving and removes the link and the socket's folder.
  void Stop();
  // The device a host opens.
  const std::string& Device() const { return DevicePath; }
  // The path the user gave for it (the link), or the device when there is none: the brick's name.
  const std::string& Name() const { return Link.empty() ? DevicePath : Link; }
  TBrickThread& Served() { return Usb ? static_cast<TBrickThread&>(UsbBrick) : PtyBrick; }
  TDebugChannel& Debugging() { return Debug; }

 private:
  bool StartUsb(bool pacing);
  bool Complain(const std::string& what);
  bool StartDebugging(const std::string& path);

  std::string Program;
  bool Usb = false;
  TPtyBrick PtyBrick;
  TUsbBrick UsbBrick;
  std::string DevicePath;
  std::string Folder;   // the USB socket's private folder
  std::string Link;
  TDebugChannel Debug;
  std::string DebugFolder;  // the socket's private folder when no path was given
};
