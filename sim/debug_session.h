#pragma once
// What a debugger connected to the brick has set and seen: its breakpoints, the step or run-to
// under way, and the state it was last told, so that only changes go out. Every call is made
// with the brick in hand (under the serving thread's lock); the machine calls back into it before
// each instruction. No sockets here (debug_channel.h serves it).

#include <array>
#include <optional>
#include <set>
#include <string>

#include "sim/debug_protocol.h"
#include "sim/sim_rcx.h"

class TDebugSession {
 public:
  static constexpr size_t kMostBreakpoints = 256;
  static constexpr size_t kMostTrace = 1 << 20;  // bytes of trace kept for a debugger that lags

  // A debugger came: the machine asks this session before each instruction from now on.
  void Attach(TSimRcx& rcx);
  // It went: its breakpoints go with it and a halted brick runs on as before.
  void Detach(TSimRcx& rcx);
  // One line from the debugger; the replies are appended to `out`.
  void Command(TSimRcx& rcx, const std::string& line, std::string& out);
  // What changed since the last report (every task's place, variables, timers, outputs), and a
  // stop that happened since, appended to `out`.
  void Report(TSimRcx& rcx, std::string& out);
  // "" while the brick runs; else where it stands and why, for the brick's window.
  const std::string& StopText() const { return Stop; }

 private:
  using TPlace = DebugProtocol::TPlace;
  struct TStep {
    int Task = 0;
    bool Sub = false;
    int Block = 0;
    size_t From = 0, To = 0;
  };

  bool Before(TSimRcx& rcx, int task);
  bool Carry(TSimRcx& rcx, const DebugProtocol::TCommand& c, std::string& error);
  bool SetBreak(TSimRcx& rcx, const TPlace& place, std::string& error);
  bool StartStep(TSimRcx& rcx, const DebugProtocol::TCommand& c, std::string& error);
  void Go(TSimRcx& rcx);
  void Stopped(TSimRcx& rcx, const std::string& why, int task);
  void ReportPlaces(TSimRcx& rcx, std::string& out, bool all);
  void ReportValues(TSimRcx& rcx, std::string& out, bool all);
  std::string PlaceLine(TSimRcx& rcx, int task, const TSimRcx::TTaskPlace& place) const;

  std::set<TPlace> Breaks;
  std::optional<TPlace> RunTo;
  std::optional<TStep> Stepping;
  std::array<std::optional<TPlace>, TSimRcx::kTasks> Leaving;  // a place to leave before stopping again
  bool Tracing = false;
  std::string Trace;                     // the trace's lines since the last report
  size_t TraceLost = 0;                  // lines left out while the debugger lagged
  std::string GoLine;                    // the brick went on: reported first
  std::string StopLine;                  // a stop to report, after the places and values
  std::string Stop;                      // StopText
  bool Fresh = true;                     // the next report tells everything
  int Slot = -1;                         // the program slot last told
  std::array<TSimRcx::TTaskPlace, TSimRcx::kTasks> Places{};
  std::array<int16_t, TSimRcx::kVariables> Variables{};
  std::array<int16_t, TSimRcx::kTimers> Timers{};
  std::array<uint8_t, TSimRcx::kOutputs> Outputs{};
};
