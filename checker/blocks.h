#pragma once
// The block check after a clean scan: where every command may stand (inside a task or sub, or
// outside), tasks and subs opening and closing without nesting, and every Loop, While and If
// paired with its own closer, with an optional Else between.

#include <array>
#include <cstdint>

#include "checker/command_record.h"
#include "language/error_messages.h"

// One block command: its kind (an opener and its own closer sum to zero, Else is 0) and record.
struct TBlockEntry {
  int16_t Kind = 0;
  int16_t Record = 0;  // 1-based number in CommandList
};

struct TBlockState {
  std::array<TBlockEntry, MaxCommandRecords> BlockStack{};  // entries 1..BlockDepth, source order
  int BlockDepth = 0;    // number of entries
  int OpenerIndex = 0;   // entry of the last opener found by the matching pass; 0 for none
  bool InTask = false;   // between BeginOfTask and Endoftask
  bool InSub = false;    // between BeginOfSub and EndofSub
  int ErrorRecord = 0;   // record a block error selects
};

// Removes `count` entries from entry OpenerIndex on; the later entries move down in order.
void RemoveBlockEntries(TBlockState& blocks, int count);

// Checks the records 1..CommandCount; reports at most one error, selecting its whole statement.
void CheckBlocks(TBlockState& blocks, const TCommandList& program, TErrorReport& report);
