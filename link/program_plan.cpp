#include "link/program_plan.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

QString BlockName(const TCompiledBlock& block) {
  return QStringLiteral("%1 %2").arg(block.Kind == TBlockKind::Task ? "Task" : "Sub").arg(block.Number);
}

bool IsBlock(const TPlanStep& step) { return step.Op == TSpiritOp::Endoftask || step.Op == TSpiritOp::EndofSub; }

// What the brick holds, block by block, as the program's steps change it, and the bytes it takes.
class TMemoryAccount {
 public:
  TMemoryAccount(const TBrickMemoryMap& map, int slot) : Available(map.FreeBytes()), Slot(slot) {
    for (const TMemoryBlock& block : map.Present()) Held[{block.Slot, block.Task, block.Number}] = block.Size;
  }

  // False once the program needs more than the brick has.
  bool Take(const TPlanStep& step) {
    switch (step.Op) {
      case TSpiritOp::SelectPrgm: Slot = step.Number; break;
      case TSpiritOp::DeleteTask: Free(true, step.Number); break;
      case TSpiritOp::DeleteSub: Free(false, step.Number); break;
      case TSpiritOp::DeleteAllTasks: for (int n = 0; n < TBrickMemoryMap::kTasksPerSlot; ++n) Free(true, n); break;
      case TSpiritOp::DeleteAllSubs: for (int n = 0; n < TBrickMemoryMap::kSubsPerSlot; ++n) Free(false, n); break;
      default: return Store(step.Block);
    }
    return true;
  }
  int Needed = 0;     // bytes of the program's blocks so far
  int Available = 0;  // bytes free, with those of the blocks they replace

 private:
  using TKey = std::tuple<int, bool, int>;  // slot, task, number
  void Free(bool task, int number) {
    const auto it = Held.find({Slot, task, number});
    if (it == Held.end()) return;
    Available += it->second;
    Held.erase(it);
  }
  // A sub takes the return the firmware appends to it as well.
  bool Store(const TCompiledBlock& block) {
    const bool task = block.Kind == TBlockKind::Task;
    Free(task, block.Number);
    const int size = static_cast<int>(block.Code.size()) + (task ? 0 : 1);
    Needed += size;
    Held[{Slot, task, block.Number}] = size;
    return Needed <= Available;
  }
  std::map<TKey, int> Held;
  int Slot;
};

QString NothingSent() { return QStringLiteral("nothing of the program was sent: the RCX keeps what it had."); }

}  // namespace

QString PlanBlockRefusal(const TProgramPlan& plan) {
  for (const TPlanStep& step : plan) {
    if (!IsBlock(step) || step.Block.Refusal.empty()) continue;
    return QStringLiteral("Kelvaro's own check, before sending: %1 cannot be sent, the RCX cannot hold %2; %3")
        .arg(BlockName(step.Block), QString::fromStdString(step.Block.Refusal), NothingSent());
  }
  return {};
}

QString PlanMemoryRefusal(const TProgramPlan& plan, const TBrickMemoryMap& map, std::optional<int> slot) {
  if (!slot) return {};
  TMemoryAccount account(map, *slot);
  for (const TPlanStep& step : plan) {
    if (account.Take(step)) continue;
    return QStringLiteral("Kelvaro's own memory check, before sending: the program needs %1 bytes of the RCX's "
                          "memory up to %2, and %3 are free once the blocks it replaces are counted; %4")
        .arg(account.Needed)
        .arg(BlockName(step.Block))
        .arg(account.Available)
        .arg(NothingSent());
  }
  return {};
}

bool PlanHasBlocks(const TProgramPlan& plan) { return std::any_of(plan.begin(), plan.end(), IsBlock); }
