#include "compiler/loop_counters.h"


namespace {

std::string Text(int value) { return std::to_string(value); }

std::string Loops(int count) { return Text(count) + (count == 1 ? " loop" : " loops"); }

std::string TooMany(int open, int inner) {
  return " needs " + Text(open + inner) + " loop counters at once, and the RCX has " +
         Text(TRcxCompiler::kLoopCounters) + ".";
}

}  // namespace

std::string TLoopCounters::Clash(const TCompiledBlock& block) const {
  const auto found = Slots.find(Slot);
  if (found == Slots.end() || block.Number < 0) return {};
  const TSlot& slot = found->second;
  if (block.Kind == TBlockKind::Task) {
    for (int sub = 0; sub < kSubs; ++sub) {
      const int open = block.Calls[sub];
      const std::optional<int> inner = slot.Subs[sub];
      if (open != TCompiledBlock::kNoCall && inner && open + *inner > TRcxCompiler::kLoopCounters)
        return "Task " + Text(block.Number) + " calls sub " + Text(sub) + " inside " + Loops(open) +
               ", and the sub holds " + Loops(*inner) + " nested: the task" + TooMany(open, *inner);
    }
    return {};
  }
  if (block.Number >= kSubs) return {};
  for (int task = 0; task < kTasks; ++task) {
    if (!slot.Tasks[task]) continue;
    const int open = (*slot.Tasks[task])[block.Number];
    if (open != TCompiledBlock::kNoCall && open + block.Counters > TRcxCompiler::kLoopCounters)
      return "Sub " + Text(block.Number) + " holds " + Loops(block.Counters) + " nested, and task " + Text(task) +
             " calls it inside " + Loops(open) + ": the task" + TooMany(open, block.Counters);
  }
  return {};
}

void TLoopCounters::Downloaded(const TCompiledBlock& block) {
  if (block.Kind == TBlockKind::Task && block.Number >= 0 && block.Number < kTasks)
    Current().Tasks[block.Number] = block.Calls;
  if (block.Kind == TBlockKind::Sub && block.Number >= 0 && block.Number < kSubs)
    Current().Subs[block.Number] = block.Counters;
}

void TLoopCounters::TaskDeleted(int task) {
  if (task >= 0 && task < kTasks) Current().Tasks[task].reset();
}

void TLoopCounters::SubDeleted(int sub) {
  if (sub >= 0 && sub < kSubs) Current().Subs[sub].reset();
}

void TLoopCounters::Forget() {
  Slots.clear();
  Slot = -1;
}
