#pragma once
// A whole program compiled before any of it goes out: what the control would download, in order,
// with the slot choices and deletions between, so that a program Kelvaro refuses changes nothing
// on the brick. Refused here: a block the compiler cannot make (named by task or sub and number),
// and a program the brick's memory cannot hold once the blocks it replaces are counted.

#include <QString>
#include <optional>
#include <vector>

#include "compiler/rcx_compiler.h"
#include "link/memory_map.h"
#include "link/spirit_ops.h"

// One step of the program that matters for what the brick holds.
struct TPlanStep {
  TSpiritOp Op = TSpiritOp::Endoftask;  // Endoftask or EndofSub: a block; else a slot choice or a deletion
  int Number = 0;                       // the slot, task or sub the step names
  TCompiledBlock Block;                 // the block a closing step downloads
};
using TProgramPlan = std::vector<TPlanStep>;

// The first block the brick cannot be given, in Kelvaro's own words; "" when every block compiles.
QString PlanBlockRefusal(const TProgramPlan& plan);

// Why the program cannot fit beside what the brick holds, with the bytes it needs and the bytes
// free; "" when it fits or cannot be judged. slot: the program slot the brick is in at the start
// (empty when unknown: a block of that slot is then taken to replace nothing).
QString PlanMemoryRefusal(const TProgramPlan& plan, const TBrickMemoryMap& map, std::optional<int> slot);

// Whether the plan downloads anything.
bool PlanHasBlocks(const TProgramPlan& plan);
