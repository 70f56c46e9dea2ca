#include "link/program_loops.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "compiler/loop_counters.h"
#include "language/command_table.h"

namespace {

struct TSlotBlock {
  int Slot = -1;  // the program slot chosen before it, -1 for the brick's own
  TCompiledBlock Block;
};

// A block's loops and calls as the compiler counts them while the block's records go out.
class TBlockCounter {
 public:
  void Add(const TCommandRecord& record, std::vector<TSlotBlock>& blocks) {
    const int32_t number = record.Params[0];
    switch (record.Command) {
      case cmdSelectPrgm: Slot = number; break;
      case cmdBeginOfTask: Begin(TBlockKind::Task, number); break;
      case cmdBeginOfSub: Begin(TBlockKind::Sub, number); break;
      case cmdLoop: if (Open) Open->Block.Counters = std::max(Open->Block.Counters, ++InUse); break;
      case cmdEndloop: if (InUse > 0) --InUse; break;
      case cmdGosub: Call(number); break;
      case cmdEndoftask:
      case cmdEndofSub: if (Open) blocks.push_back(*std::exchange(Open, std::nullopt)); break;
      default: break;
    }
  }
  bool InBlock() const { return Open.has_value(); }

 private:
  void Begin(TBlockKind kind, int number) {
    Open = TSlotBlock{Slot, TCompiledBlock(kind, number)};
    InUse = 0;
  }
  void Call(int sub) {
    if (Open && sub >= 0 && sub < TLoopCounters::kSubs)
      Open->Block.Calls[sub] = std::max(Open->Block.Calls[sub], InUse);
  }
  std::optional<TSlotBlock> Open;
  int Slot = -1;
  int InUse = 0;
};

std::vector<TSlotBlock> ProgramBlocks(const TCommandList& program) {
  std::vector<TSlotBlock> blocks;
  TBlockCounter counter;
  const int count = program.Records();
  for (int i = 0; i < count; ++i) counter.Add(program.CommandList[i], blocks);
  return blocks;
}

// The rule of the driver's own guard, asked for the pair as if the sub were on the brick already.
std::string PairClash(const TSlotBlock& task, const TSlotBlock& sub) {
  if (task.Slot != sub.Slot) return {};
  TLoopCounters brick;
  brick.Downloaded(sub.Block);
  return brick.Clash(task.Block);
}

// What the driver notes of a record outside a block: the slot it works in and what is deleted there.
void NoteSlotRecord(TLoopCounters& brick, const TCommandRecord& record) {
  const int number = static_cast<int16_t>(record.Params[0]);
  switch (record.Command) {
    case cmdSelectPrgm: brick.SelectSlot(number); break;
    case cmdDeleteTask: brick.TaskDeleted(number); break;
    case cmdDeleteSub: brick.SubDeleted(number); break;
    case cmdDeleteAllTasks: brick.AllTasksDeleted(); break;
    case cmdDeleteAllSubs: brick.AllSubsDeleted(); break;
    default: break;
  }
}

struct TBrickClash {
  std::string Why;
  TCompiledBlock Block;  // the block that would be refused
};

// The driver's guard at each download in the program's order, over what the brick holds: the block
// it would refuse after the earlier ones had gone out, if any.
std::optional<TBrickClash> ClashOnBrick(const TCommandList& program, TLoopCounters brick) {
  TBlockCounter counter;
  std::vector<TSlotBlock> closed;
  const int count = program.Records();
  for (int i = 0; i < count; ++i) {
    const TCommandRecord& record = program.CommandList[i];
    if (!counter.InBlock()) NoteSlotRecord(brick, record);
    counter.Add(record, closed);
    if (closed.empty()) continue;
    const TCompiledBlock block = closed.back().Block;
    closed.clear();
    if (std::string why = brick.Clash(block); !why.empty()) return TBrickClash{std::move(why), block};
    brick.Downloaded(block);
  }
  return std::nullopt;
}

QString NotSent() { return QStringLiteral("nor anything else of the program: the RCX keeps what it had."); }

// A pair of the program's own, named by both parts.
QString ProgramPairClash(const std::vector<TSlotBlock>& blocks) {
  for (const TSlotBlock& task : blocks) {
    if (task.Block.Kind != TBlockKind::Task) continue;
    for (const TSlotBlock& sub : blocks) {
      if (sub.Block.Kind != TBlockKind::Sub) continue;
      const std::string clash = PairClash(task, sub);
      if (clash.empty()) continue;
      return QStringLiteral("Kelvaro's own loop-counter check, before sending: %1 Task %2 and sub %3 were not sent, %4")
          .arg(QString::fromStdString(clash))
          .arg(task.Block.Number)
          .arg(sub.Block.Number)
          .arg(NotSent());
    }
  }
  return {};
}

}  // namespace

QString ProgramLoopClash(const TCommandList& program, const std::optional<TLoopCounters>& brick) {
  if (const QString clash = ProgramPairClash(ProgramBlocks(program)); !clash.isEmpty() || !brick) return clash;
  const std::optional<TBrickClash> clash = ClashOnBrick(program, *brick);
  if (!clash) return {};
  return QStringLiteral("Kelvaro's own loop-counter check, before sending, with what the RCX holds from earlier "
                        "sends: %1 %2 %3 was not sent, %4")
      .arg(QString::fromStdString(clash->Why))
      .arg(clash->Block.Kind == TBlockKind::Task ? QStringLiteral("Task") : QStringLiteral("Sub"))
      .arg(clash->Block.Number)
      .arg(NotSent());
}
