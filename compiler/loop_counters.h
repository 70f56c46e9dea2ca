#pragma once
// The brick's four loop counters are one stack per task, and a sub's loops run on top of those
// open around its call. A task and a sub are downloaded apart, in either order and again later,
// so what this control downloaded into each program slot is kept here, to refuse the block that
// would make a pair need more counters than the brick has. Pure: no port, no Qt.

#include <array>
#include <map>
#include <optional>
#include <string>

#include "compiler/rcx_compiler.h"

class TLoopCounters {
 public:
  static constexpr int kTasks = 10, kSubs = 8;

  // Why the block must not be downloaded beside what the slot holds, or "" when it may.
  std::string Clash(const TCompiledBlock& block) const;
  // The block is on the brick now, in place of any earlier one of its number.
  void Downloaded(const TCompiledBlock& block);

  void SelectSlot(int slot) { Slot = slot; }
  void TaskDeleted(int task);
  void SubDeleted(int sub);
  void AllTasksDeleted() { Current().Tasks = {}; }
  void AllSubsDeleted() { Current().Subs = {}; }
  // Another brick, maybe: nothing is known of it.
  void Forget();

 private:
  using TCalls = std::array<int, kSubs>;  // per sub: counters open at its call, or TCompiledBlock::kNoCall
  struct TSlot {
    std::array<std::optional<TCalls>, kTasks> Tasks;  // the calls of each task downloaded
    std::array<std::optional<int>, kSubs> Subs;       // the counters each sub downloaded needs
  };
  TSlot& Current() { return Slots[Slot]; }

  std::map<int, TSlot> Slots;  // by program slot; -1 is the one the brick was in before any choice
  int Slot = -1;               // the slot last selected
};
