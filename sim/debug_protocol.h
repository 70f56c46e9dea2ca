#pragma once
// The debugging channel's lines (docs/debug-protocol.md): the commands a debugger sends, read and
// checked here, and the events the brick sends back, written here. One line each, plain text,
// numbers in decimal. No sockets here.

#include <cstddef>
#include <string>

namespace DebugProtocol {

constexpr int kVersion = 1;
constexpr size_t kMaxLine = 200;  // longer lines are refused whole

// "kelvaro-debug 1": the first line a debugger reads.
std::string Greeting();

enum class TVerb { Pause, Continue, Step, RunTo, BreakSet, BreakClear, Trace, State };

// An instruction of a task or sub of the current program.
struct TPlace {
  bool Sub = false;
  int Number = 0;
  size_t Offset = 0;
  bool operator<(const TPlace& o) const {
    return Sub != o.Sub ? Sub < o.Sub : Number != o.Number ? Number < o.Number : Offset < o.Offset;
  }
  bool operator==(const TPlace& o) const { return Sub == o.Sub && Number == o.Number && Offset == o.Offset; }
};

struct TCommand {
  TVerb Verb = TVerb::State;
  int Task = 0;                  // step: the task
  size_t From = 0, To = 0;       // step: the statement's offsets [From, To) in the task's block
  TPlace Place;                  // runto, break set, break clear
  bool On = false;               // trace on / off
};

// One command line, without its line break; false with the reason in `error`.
bool Parse(const std::string& line, TCommand& command, std::string& error);
// The word a reply names the command by ("pause", "break set", ...).
std::string VerbName(TVerb verb);

// "task 3" or "sub 1".
std::string BlockName(bool sub, int number);

}  // namespace DebugProtocol
