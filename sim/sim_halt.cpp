// The debugger's hold on the task machine: the tasks and the machine's own time stand, the clock
// the tower answers by runs on; on resuming, the time spent halted is not the machine's.

#include "sim/sim_rcx.h"

#include <algorithm>

TSimRcx::TTaskPlace TSimRcx::Place(int task) const {
  if (task < 0 || task >= kTasks || !Runs[task].Running) return {};
  const TRun& run = Runs[task];
  return {true, run.InSub, run.InSub ? run.SubNumber : task, run.Pc, run.WaitUntil > MachineTime()};
}

void TSimRcx::Halt() {
  if (IsHalted) return;
  IsHalted = true;
  HaltedAt = Clock;
  TickGap = std::max(TSimTime{0}, NextTick - Clock);
}

void TSimRcx::Resume() {
  if (!IsHalted) return;
  IsHalted = false;
  Lost += Clock - HaltedAt;
  NextTick = Clock + TickGap;
}
