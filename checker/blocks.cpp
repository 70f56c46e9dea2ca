#include "checker/blocks.h"

#include <algorithm>

#include "language/command_table.h"

namespace {

// Kind of a block command, or NotABlock.
constexpr int NotABlock = 99;

int BlockKind(int command) {
  switch (command) {
    case cmdLoop: return 1;
    case cmdWhile: return 2;
    case cmdIf: return 3;
    case cmdElse: return 0;
    case cmdEndloop: return -1;
    case cmdEndwhile: return -2;
    case cmdEndif: return -3;
    default: return NotABlock;
  }
}

TBlockEntry& Entry(TBlockState& b, int index) { return b.BlockStack[index - 1]; }

// Error `code` at record `record`: its whole statement, first character through ")", is selected.
void Fail(TBlockState& b, const TCommandList& program, TErrorReport& report, int code, int record) {
  b.ErrorRecord = record;
  const TCommandRecord& r = program.CommandList[record - 1];
  ReportError(report, code, r.StartPos, r.EndPos + 1);
}

bool IsPlacedWell(const TBlockState& b, int command) {
  if (command == cmdBeginOfTask || command == cmdBeginOfSub || command == cmdEndofSub ||
      command == cmdEndoftask)
    return true;
  CommandClass cls = CommandRow(command).Class;
  return b.InTask || b.InSub ? cls == ccDownloadable || cls == ccBoth
                             : cls == ccImmediate || cls == ccBoth;
}

// The task and sub rule of one record: 0 when it holds, else the error code.
int TaskAndSubError(TBlockState& b, int command) {
  switch (command) {
    case cmdBeginOfTask:
      if (b.InTask || b.InSub) return 38;
      b.InTask = true;
      return 0;
    case cmdBeginOfSub:
      if (b.InTask || b.InSub) return 39;
      b.InSub = true;
      return 0;
    case cmdEndoftask:
      if (b.InSub) return 40;
      if (!b.InTask) return 41;
      b.InTask = false;
      return 0;
    case cmdEndofSub:
      if (b.InTask) return 42;
      if (!b.InSub) return 43;
      b.InSub = false;
      return 0;
    default:
      return 0;
  }
}

bool ForwardPass(TBlockState& b, const TCommandList& program, TErrorReport& report) {
  for (int i = 1; i <= program.CommandCount; ++i) {
    const int command = program.CommandList[i - 1].Command;
    if (!IsPlacedWell(b, command)) {
      Fail(b, program, report, b.InTask || b.InSub ? 44 : 45, i);
      return false;
    }
    if (int kind = BlockKind(command); kind != NotABlock) {
      Entry(b, ++b.BlockDepth) = {static_cast<int16_t>(kind), static_cast<int16_t>(i)};
    } else if (int code = TaskAndSubError(b, command); code != 0) {
      Fail(b, program, report, code, i);
      return false;
    }
  }
  if (b.InTask || b.InSub) {
    Fail(b, program, report, b.InTask ? 42 : 40, program.CommandCount);
    return false;
  }
  return true;
}

// Pairs the last opener with what follows it until the list is empty or an error is reported.
void MatchingPass(TBlockState& b, const TCommandList& program, TErrorReport& report) {
  int searchFrom = b.BlockDepth;  // no opener stands after this entry
  while (b.BlockDepth > 0) {
    b.OpenerIndex = 0;
    for (int i = std::min(searchFrom, b.BlockDepth); i >= 1 && b.OpenerIndex == 0; --i)
      if (Entry(b, i).Kind > 0) b.OpenerIndex = i;
    // With no opener left, the earliest stray closer or Else is shown.
    if (b.OpenerIndex == 0) return Fail(b, program, report, 36, Entry(b, 1).Record);
    const TBlockEntry opener = Entry(b, b.OpenerIndex);
    if (b.OpenerIndex == b.BlockDepth) return Fail(b, program, report, 35, opener.Record);
    const TBlockEntry next = Entry(b, b.OpenerIndex + 1);
    int removed = 2;
    if (next.Kind == 0) {
      if (b.OpenerIndex + 1 == b.BlockDepth) return Fail(b, program, report, 35, next.Record);
      const TBlockEntry closer = Entry(b, b.OpenerIndex + 2);
      if (opener.Kind + closer.Kind != 0) return Fail(b, program, report, 37, closer.Record);
      removed = 3;
    } else if (opener.Kind + next.Kind != 0) {
      return Fail(b, program, report, 37, next.Record);
    }
    RemoveBlockEntries(b, removed);
    searchFrom = b.OpenerIndex - 1;
  }
}

}  // namespace

void RemoveBlockEntries(TBlockState& blocks, int count) {
  auto first = blocks.BlockStack.begin() + (blocks.OpenerIndex - 1);
  std::copy(first + count, blocks.BlockStack.begin() + blocks.BlockDepth, first);
  blocks.BlockDepth -= count;
}

void CheckBlocks(TBlockState& blocks, const TCommandList& program, TErrorReport& report) {
  blocks.BlockDepth = 0;
  blocks.InTask = blocks.InSub = false;
  if (ForwardPass(blocks, program, report)) MatchingPass(blocks, program, report);
}
