#pragma once
// What kelvaro-cli on this machine sent to the brick behind one tower device, slot by slot: each
// task's and sub's size and what its loops need of the brick's loop counters. Each run starts
// with no driver of its own history, so this record, kept in the user's state folder, lets a run
// refuse a task and sub that clash across runs, as the window refuses them across sends. The
// brick's memory map says whether it can be trusted: a slot where the brick holds tasks, subs or
// sizes the record does not is dropped, and only what is known is checked.

#include <QString>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "compiler/loop_counters.h"
#include "link/memory_map.h"
#include "link/program_plan.h"

class TSentRecord {
 public:
  // The record's file for a device: a name made from a digest of its path, so that no path
  // given on the command line names a file of its own choosing.
  static QString FileFor(const QString& device);

  // False when there is no record, or it cannot be read (it is then empty).
  bool Load(const QString& file);
  bool Save(const QString& file) const;

  // Drops the record of the slots that the map contradicts, keeping only the sizes the map shows
  // there, and returns them, lowest first.
  std::vector<int> Reconcile(const TBrickMemoryMap& map);
  // The loops of what the record holds, with `slot` the one the brick is in.
  TLoopCounters Loops(int slot) const;
  // The plan went out whole from `slot`: the record follows its choices, deletions and blocks.
  void Apply(const TProgramPlan& plan, int slot);
  // The plan did not go out whole: nothing is known any more of the slots it worked in.
  void DropSlotsOf(const TProgramPlan& plan, int slot);

 private:
  struct TEntry {
    int Size = 0;                             // bytes on the brick, a sub's return included
    int Counters = 0;                         // most loop counters in use at once
    std::array<int, TLoopCounters::kSubs> Calls;    // per sub: counters open at its call, or kNoCall
  };
  using TKey = std::pair<bool, int>;          // task (else sub), number
  using TSlot = std::map<TKey, TEntry>;
  std::map<int, TSlot> Slots;                 // by program slot 0 to 4
};
