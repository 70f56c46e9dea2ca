#pragma once
// A debugger's side of the simulated brick's debugging socket (docs/debug-protocol.md): the
// connection, its lines split and read into events. Plain POSIX sockets, no widgets.

#include <cstddef>
#include <string>
#include <vector>

struct TDebugEvent {
  enum class TKind {
    Greeting,
    At,
    End,
    Var,
    Timer,
    Output,
    Program,
    Stopped,
    Running,
    Stepping,
    Ok,
    Error,
    Lost,
    Other
  };
  TKind Kind = TKind::Other;
  long Ms = 0;            // at, stopped: the brick's time
  int Slot = 0;           // at
  int Task = -1;          // at, end, stopped (-1: a pause), stepping
  bool Sub = false;       // at: in a sub
  int Number = 0;         // at: the task's or sub's number
  size_t Offset = 0;      // at: the next instruction
  bool Waiting = false;   // at: inside a Wait
  int Index = 0;          // var, timer, output
  int Value = 0;          // var, timer, output; lost: how many; program: the slot
  std::string Text;       // stopped: why; error: the reason; ok: the command
};

TDebugEvent ParseDebugEvent(const std::string& line);

// The debugging socket a simulated brick serves beside the tower path it was given.
std::string DebugSocketBeside(const std::string& tower);

class TDebugClient {
 public:
  TDebugClient() = default;
  TDebugClient(const TDebugClient&) = delete;
  TDebugClient& operator=(const TDebugClient&) = delete;
  ~TDebugClient() { Close(); }

  // Connects and reads the greeting; false with the reason.
  bool Connect(const std::string& path, std::string& error);
  bool Connected() const { return Fd >= 0; }
  bool Send(const std::string& line);
  // The whole lines that arrived, waiting up to timeoutMs for some; false once the brick closed
  // the channel.
  bool Read(int timeoutMs, std::vector<std::string>& lines);
  int Socket() const { return Fd; }
  void Close();

 private:
  int Fd = -1;
  std::string Buffer;
};
