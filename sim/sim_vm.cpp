// The simulated RCX's task machine: every running task carries out one instruction per
// instruction time, in task order; waits hold a task until their time has passed.

#include "sim/sim_rcx.h"

#include <utility>

using namespace std::chrono_literals;

namespace {

constexpr uint8_t kSetLoopCounter = 0x82, kDecLoopNear = 0x37, kDecLoopFar = 0x92;
constexpr uint8_t kTestNear = 0x85, kTestFar = 0x95, kBranchNear = 0x27, kBranchFar = 0x72;
constexpr uint8_t kGosub = 0x17, kReturn = 0xF6, kWait = 0x43;

// Requests that exist only as direct requests: inside byte code they are stepped over.
constexpr uint8_t DirectOnly[] = {0x10, 0x12, 0x15, 0x20, 0x25, 0x30, 0x35, 0x45, 0xA4};

bool IsDirectOnly(uint8_t plain) {
  for (uint8_t op : DirectOnly)
    if (op == plain) return true;
  return false;
}

int16_t I16At(const TBytes& code, size_t at) { return static_cast<int16_t>(code[at] | code[at + 1] << 8); }

bool TestHolds(int condition, int v1, int v2) {
  switch (condition) {
    case 0: return v1 <= v2;
    case 1: return v1 >= v2;
    case 2: return v1 != v2;
    default: return v1 == v2;
  }
}

}  // namespace

bool TSimRcx::TaskRunning(int task) const {
  return task >= 0 && task < kTasks && Runs[task].Running;
}

bool TSimRcx::AnyTaskRunning() const {
  for (const TRun& run : Runs)
    if (run.Running) return true;
  return false;
}

void TSimRcx::StartTask(int task) {
  if (task < 0 || task >= kTasks || !Slots[Program].Tasks[task]) return;
  Runs[task] = TRun{};
  Runs[task].Running = true;
}

void TSimRcx::StopTask(int task) {
  if (task >= 0 && task < kTasks) Runs[task].Running = false;
}

void TSimRcx::StopAllTasks() {
  for (TRun& run : Runs) run.Running = false;
}

// Instructions and input samples in time order; the inputs are sampled while nobody runs or reads.
void TSimRcx::Advance(TSimTime delta) {
  const TSimTime target = Clock + delta;
  if (NextTick < Clock) NextTick = Clock;
  if (NextSample < Clock) NextSample = Clock;
  for (;;) {
    const bool ticking = NextTick <= target && AnyTaskRunning() && !IsHalted;
    const bool sampling = NextSample <= target && InputsMove();
    if (!ticking && !sampling) break;
    if (sampling && (!ticking || NextSample <= NextTick)) {
      Clock = NextSample;
      SampleInputs();
      NextSample += kSampleTime;
    } else {
      Clock = NextTick;
      Tick();
      if (!IsHalted) NextTick += kInstructionTime;
    }
  }
  Clock = target;
}

void TSimRcx::Tick() {
  for (int task = std::exchange(TickFrom, 0); task < kTasks; ++task) {
    TRun& run = Runs[task];
    if (!run.Running || run.WaitUntil > MachineTime()) continue;
    if (StopBefore && StopBefore(task)) {  // the debugger halts the machine before this instruction
      TickFrom = task;
      Halt();
      return;
    }
    Step(task, run);
  }
}

void TSimRcx::Step(int task, TRun& run) {
  const std::optional<TBytes>& stored = run.InSub ? Slots[Program].Subs[run.SubNumber] : Slots[Program].Tasks[task];
  if (!stored) {
    run.Running = false;
    return;
  }
  const TBytes& code = *stored;
  const size_t at = run.Pc;
  if (at >= code.size()) {
    if (run.InSub) Return(run);
    else run.Running = false;  // a task ends when it runs past its last byte
    return;
  }
  const uint8_t op = code[at];
  const std::optional<int> count = RcxFrame::RequestArgumentCount(op, code.data() + at + 1, code.size() - at - 1);
  if (!count || *count < 0 || at + 1 + *count > code.size()) {
    run.Running = false;  // code the brick cannot read stops the task
    return;
  }
  if (Control(run, code, at)) return;
  run.Pc = at + 1 + *count;
  if (IsDirectOnly(RcxFrame::PlainOpcode(op))) return;
  const TBytes instruction(code.begin() + at, code.begin() + at + 1 + *count);
  if (RcxFrame::PlainOpcode(op) == 0xB2) {  // send message: broadcast through the tower
    const int16_t message = Value(instruction[1], instruction[2]);
    SentMessages.push_back(static_cast<uint8_t>(message));
    if (OnSendMessage) OnSendMessage(static_cast<uint8_t>(message));
    return;
  }
  Execute(instruction);
}

// The instructions that steer the task itself; false for a plain command.
bool TSimRcx::Control(TRun& run, const TBytes& code, size_t at) {
  switch (code[at]) {
    case kSetLoopCounter: {
      const int value = Value(code[at + 1], code[at + 2]);
      if (run.LoopCounters.size() == kLoopCounters) run.LoopCounters.back() = value;
      else run.LoopCounters.push_back(value);
      run.Pc = at + 3;
      return true;
    }
    case kDecLoopNear:
    case kDecLoopFar: {
      const bool near = code[at] == kDecLoopNear;
      run.Pc = at + (near ? 2 : 3);
      if (run.LoopCounters.empty()) return true;
      if (--run.LoopCounters.back() < 0) {
        run.LoopCounters.pop_back();
        Jump(run, at + 1, near ? code[at + 1] : static_cast<uint16_t>(I16At(code, at + 1)));
      }
      return true;
    }
    case kTestNear:
    case kTestFar: {
      const int v1 = Value(code[at + 1] & 0x0F, I16At(code, at + 3));
      const int v2 = Value(code[at + 2], code[at + 5]);
      const bool near = code[at] == kTestNear;
      run.Pc = at + (near ? 7 : 8);
      if (TestHolds(code[at + 1] >> 6, v1, v2)) Jump(run, at + 6, near ? code[at + 6] : I16At(code, at + 6));
      return true;
    }
    case kBranchNear: {
      const uint8_t o = code[at + 1];
      Jump(run, at + 1, o & 0x80 ? -(o & 0x7F) : o);
      return true;
    }
    case kBranchFar: {
      const int magnitude = (code[at + 1] & 0x7F) + 128 * code[at + 2];
      Jump(run, at + 1, code[at + 1] & 0x80 ? -magnitude : magnitude);
      return true;
    }
    case kGosub:
      run.Pc = at + 2;
      Gosub(run, code[at + 1]);
      return true;
    case kReturn:
      if (run.InSub) Return(run);
      else run.Running = false;
      return true;
    case kWait: {
      const int tens = Value(code[at + 1], I16At(code, at + 2));
      run.WaitUntil = MachineTime() + std::chrono::milliseconds(10) * (tens > 0 ? tens : 0);
      run.Pc = at + 4;
      return true;
    }
    default:
      return false;
  }
}

void TSimRcx::Jump(TRun& run, size_t field, int offset) {
  const long target = static_cast<long>(field) + offset;
  run.Pc = target < 0 ? 0 : static_cast<size_t>(target);
}

void TSimRcx::Gosub(TRun& run, int sub) {
  if (sub >= kSubs || !Slots[Program].Subs[sub]) return;  // an undefined sub is ignored
  if (run.InSub) run.NestedCall = true;
  else run.ReturnPc = run.Pc;
  run.InSub = true;
  run.SubNumber = sub;
  run.Pc = 0;
}

void TSimRcx::Return(TRun& run) {
  if (run.NestedCall) {
    StopAllTasks();  // one return address per task: a nested return loses the way back
    return;
  }
  run.InSub = false;
  run.Pc = run.ReturnPc;
}
