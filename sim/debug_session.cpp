/*
 * Lets a debugger halt, step and watch the simulated machine. Attach hooks Before into the
 * machine, which asks it ahead of each instruction whether to stop; Command carries out the
 * debugger's lines, and Report writes what changed since it was last called. Stops and restarts
 * leave their lines for the next Report, so a command's reply comes before the events it causes.
 * The session has no lock of its own: its callers must hold the brick's.
 */
#include "sim/debug_session.h"

#include <chrono>
#include <utility>

#include "tower/rcx_frame.h"

using DebugProtocol::TCommand;
using DebugProtocol::TVerb;

namespace {

long Millis(TSimTime t) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(t).count()); }

DebugProtocol::TPlace PlaceOf(const TSimRcx::TTaskPlace& p) { return {p.InSub, p.Block, p.Pc}; }

bool SamePlace(const TSimRcx::TTaskPlace& a, const TSimRcx::TTaskPlace& b) {
  return a.Running == b.Running && a.InSub == b.InSub && a.Block == b.Block && a.Pc == b.Pc && a.Waiting == b.Waiting;
}

// Whether an instruction of the code starts at `offset`, walking it as the machine reads it.
bool StartsInstruction(const TBytes& code, size_t offset) {
  // Instructions differ in length, so an offset can be judged only by walking from 0. With two
  // instructions of three bytes each, 0, 3 and 6 pass and 4 does not. An opcode whose length is
  // not known ends the walk with a refusal.
  for (size_t at = 0; at < code.size();) {
    if (at == offset) return true;
    const std::optional<int> count =
        RcxFrame::RequestArgumentCount(code[at], code.data() + at + 1, code.size() - at - 1);
    if (!count || *count < 0) return false;
    at += 1 + static_cast<size_t>(*count);
  }
  return offset == code.size();  // a task's end: it is about to end there
}

}  // namespace

void TDebugSession::Attach(TSimRcx& rcx) {
  *this = TDebugSession{};
  // The hook holds the session and rcx by address, so both must stay where they are until Detach
  // removes it.
  rcx.StopBefore = [this, &rcx](int task) { return Before(rcx, task); };
}

void TDebugSession::Detach(TSimRcx& rcx) {
  rcx.StopBefore = nullptr;
  *this = TDebugSession{};
  rcx.Resume();
}

std::string TDebugSession::PlaceLine(TSimRcx& rcx, int task, const TSimRcx::TTaskPlace& p) const {
  if (!p.Running) return "end " + std::to_string(task) + "\n";
  // For example, "at 1500 0 3 sub 1 12 waiting" means 1500 ms of machine time, program slot 0,
  // task 3, in sub 1 at offset 12.
  return "at " + std::to_string(Millis(rcx.MachineTime())) + " " + std::to_string(rcx.Program) + " " +
         std::to_string(task) + " " + DebugProtocol::BlockName(p.InSub, p.Block) + " " + std::to_string(p.Pc) +
         (p.Waiting ? " waiting\n" : " ready\n");
}

// Asked before each instruction: the trace notes it; a finished step, a breakpoint or the place
// run to halts the machine. A task just let go from its stop carries out the instruction it
// stood at first.
bool TDebugSession::Before(TSimRcx& rcx, int task) {
  const TSimRcx::TTaskPlace p = rcx.Place(task);
  if (Tracing) {
    if (Trace.size() < kMostTrace) Trace += PlaceLine(rcx, task, p);
    else ++TraceLost;
  }
  const TPlace here = PlaceOf(p);
  // The pass is spent on the task's next instruction, whether it fits or not. After a breakpoint
  // at offset 12, Go leaves 12 here: the task gets past it once and stops there again the next
  // time round.
  if (std::optional<TPlace> leaving = std::exchange(Leaving[task], std::nullopt); leaving && *leaving == here)
    return false;
  // A step from 4 to 9 runs on at offset 7. It stops at 9, after a jump back below 4, or in a
  // called sub, which is another block.
  if (Stepping && Stepping->Task == task &&
      (p.InSub != Stepping->Sub || p.Block != Stepping->Block || p.Pc < Stepping->From || p.Pc >= Stepping->To)) {
    Stopped(rcx, "step", task);
    return true;
  }
  if (Breaks.count(here)) {
    Stopped(rcx, "break", task);
    return true;
  }
  if (RunTo && *RunTo == here) {
    Stopped(rcx, "runto", task);
    return true;
  }
  return false;
}

void TDebugSession::Stopped(TSimRcx& rcx, const std::string& why, int task) {
  // Any stop ends the step, even one caused by another task, while a place to run to outlasts
  // stops of other kinds.
  Stepping.reset();
  if (why == "runto") RunTo.reset();
  const std::string who = task < 0 ? std::string() : " " + std::to_string(task);
  StopLine = "stopped " + std::to_string(Millis(rcx.MachineTime())) + " " + why + who + "\n";
  // Stays until Go clears it, whereas StopLine goes out once, with the next Report.
  Stop = "Stopped (" + why + ")";
  if (task >= 0) {
    const TSimRcx::TTaskPlace p = rcx.Place(task);
    Stop += " - task " + std::to_string(task) + " at " + DebugProtocol::BlockName(p.InSub, p.Block) + " offset " +
            std::to_string(p.Pc);
  }
}

// Every task standing at an instruction carries it out before it can stop again; a task in a
// Wait stops at the very next instruction if it has to.
void TDebugSession::Go(TSimRcx& rcx) {
  for (int task = 0; task < TSimRcx::kTasks; ++task) {
    const TSimRcx::TTaskPlace p = rcx.Place(task);
    Leaving[task] = p.Running && !p.Waiting ? std::optional<TPlace>(PlaceOf(p)) : std::nullopt;
  }
  Stop.clear();
  StopLine.clear();
  GoLine = "running\n";
  rcx.Resume();
}

void TDebugSession::Command(TSimRcx& rcx, const std::string& line, std::string& out) {
  TCommand c;
  std::string error;
  if (DebugProtocol::Parse(line, c, error) && Carry(rcx, c, error))
    out += "ok " + DebugProtocol::VerbName(c.Verb) + "\n";
  else out += "error " + error + "\n";
}

bool TDebugSession::Carry(TSimRcx& rcx, const TCommand& c, std::string& error) {
  switch (c.Verb) {
    case TVerb::Pause:
      // A pause on a halted machine keeps the reason of the stop that came first.
      if (!rcx.Halted()) {
        rcx.Halt();
        Stopped(rcx, "pause", -1);
      }
      return true;
    case TVerb::Continue:
      if (rcx.Halted()) Go(rcx);
      return true;
    case TVerb::Step: return StartStep(rcx, c, error);
    case TVerb::RunTo:
      if (!SetBreak(rcx, c.Place, error)) return false;
      Breaks.erase(c.Place);
      RunTo = c.Place;
      if (rcx.Halted()) Go(rcx);
      return true;
    case TVerb::BreakSet: return SetBreak(rcx, c.Place, error);
    case TVerb::BreakClear:
      if (Breaks.erase(c.Place) == 0) return (error = "no breakpoint there"), false;
      return true;
    case TVerb::Trace: Tracing = c.On; return true;
    case TVerb::State: Fresh = true; return true;
  }
  return true;
}

bool TDebugSession::SetBreak(TSimRcx& rcx, const TPlace& place, std::string& error) {
  const std::optional<TBytes>& code =
      place.Sub ? rcx.Sub(rcx.Program, place.Number) : rcx.Task(rcx.Program, place.Number);
  const std::string block = DebugProtocol::BlockName(place.Sub, place.Number);
  if (!code) return (error = "no " + block + " in program slot " + std::to_string(rcx.Program)), false;
  if (!StartsInstruction(*code, place.Offset))
    return (error = "no instruction of " + block + " starts at offset " + std::to_string(place.Offset)), false;
  // A place already set passes even at the limit, since inserting it again adds nothing.
  if (Breaks.size() >= kMostBreakpoints && !Breaks.count(place)) return (error = "too many breakpoints"), false;
  Breaks.insert(place);
  return true;
}

bool TDebugSession::StartStep(TSimRcx& rcx, const TCommand& c, std::string& error) {
  const TSimRcx::TTaskPlace p = rcx.Place(c.Task);
  if (!p.Running) return (error = "task " + std::to_string(c.Task) + " is not running"), false;
  // The block is the one the task stands in now, so inside a sub the offsets count within that
  // sub.
  Stepping = TStep{c.Task, p.InSub, p.Block, c.From, c.To};
  if (!rcx.Halted()) rcx.Halt();
  Go(rcx);
  // Has to follow Go, which sets this line to "running".
  GoLine = "stepping " + std::to_string(c.Task) + "\n";
  return true;
}

void TDebugSession::Report(TSimRcx& rcx, std::string& out) {
  // Before is asked only ahead of an instruction and may not see a task end, so the step is closed
  // here. The number is passed by value, as Stopped clears Stepping.
  if (Stepping && !rcx.Place(Stepping->Task).Running) {  // the stepped task ended
    rcx.Halt();
    Stopped(rcx, "end", Stepping->Task);
  }
  // The exchange stands first so that Fresh is cleared even when a stop already calls for the full
  // state.
  const bool all = std::exchange(Fresh, false) || !StopLine.empty();
  out += std::exchange(GoLine, std::string());  // before what changed since, the stop after it
  out += std::exchange(Trace, std::string());
  if (TraceLost) out += "lost " + std::to_string(std::exchange(TraceLost, 0)) + "\n";
  ReportPlaces(rcx, out, all);
  ReportValues(rcx, out, all);
  // The stop goes last, so a debugger that reads it already has the places and values that belong
  // to it.
  out += std::exchange(StopLine, std::string());
}

// The trace has told each place as it came; the report adds the ends, and everything else.
void TDebugSession::ReportPlaces(TSimRcx& rcx, std::string& out, bool all) {
  for (int task = 0; task < TSimRcx::kTasks; ++task) {
    const TSimRcx::TTaskPlace p = rcx.Place(task);
    const bool changed = !SamePlace(p, Places[task]);
    // Remembered even when nothing is written, so a place the trace has told is not told again
    // once tracing ends.
    Places[task] = p;
    if (!(all || changed)) continue;
    if (!p.Running && !changed) continue;  // a task never started is not told again
    if (Tracing && p.Running && !all) continue;
    out += PlaceLine(rcx, task, p);
  }
}

void TDebugSession::ReportValues(TSimRcx& rcx, std::string& out, bool all) {
  // Here and below, the assignment inside the text updates the remembered copy, so an unchanged
  // value stays silent next time.
  if (all || rcx.Program != Slot) out += "program " + std::to_string(Slot = rcx.Program) + "\n";
  for (int i = 0; i < TSimRcx::kVariables; ++i)
    if (all || rcx.Variables[i] != Variables[i])
      out += "var " + std::to_string(i) + " " + std::to_string(Variables[i] = rcx.Variables[i]) + "\n";
  for (int i = 0; i < TSimRcx::kTimers; ++i) {
    const int16_t now = rcx.Value(1, i);
    if (all || now != Timers[i]) out += "timer " + std::to_string(i) + " " + std::to_string(Timers[i] = now) + "\n";
  }
  for (int i = 0; i < TSimRcx::kOutputs; ++i)
    if (all || rcx.Outputs[i] != Outputs[i])
      out += "output " + std::to_string(i) + " " + std::to_string(Outputs[i] = rcx.Outputs[i]) + "\n";
}
