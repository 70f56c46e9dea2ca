#include "link/memory_map.h"

namespace {

int BigWord(const std::vector<uint8_t>& bytes, size_t word) { return bytes[2 * word] << 8 | bytes[2 * word + 1]; }

}  // namespace

std::optional<TBrickMemoryMap> TBrickMemoryMap::FromReply(const std::vector<uint8_t>& payload) {
  if (payload.size() < size_t(kReplyBytes)) return std::nullopt;
  TBrickMemoryMap map;
  size_t word = 0;
  for (uint16_t& start : map.SubStarts) start = static_cast<uint16_t>(BigWord(payload, word++));
  for (uint16_t& start : map.TaskStarts) start = static_cast<uint16_t>(BigWord(payload, word++));
  map.DatalogFirst = BigWord(payload, word++);
  map.DatalogNext = BigWord(payload, word++);
  map.FirstFree = BigWord(payload, word++);
  map.LastValid = BigWord(payload, word++);
  int previous = map.ProgramStart();
  for (int slot = 0; slot < kSlots; ++slot)
    for (bool task : {false, true})
      for (int n = 0; n < (task ? kTasksPerSlot : kSubsPerSlot); ++n) {
        if (map.Start(slot, task, n) < previous) return std::nullopt;
        previous = map.Start(slot, task, n);
      }
  if (map.DatalogFirst < previous || map.FirstFree < map.DatalogFirst) return std::nullopt;
  return map;
}

int TBrickMemoryMap::Start(int slot, bool task, int number) const {
  return task ? TaskStarts[size_t(slot * kTasksPerSlot + number)] : SubStarts[size_t(slot * kSubsPerSlot + number)];
}

int TBrickMemoryMap::NextStart(int slot, bool task, int number) const {
  if (number + 1 < (task ? kTasksPerSlot : kSubsPerSlot)) return Start(slot, task, number + 1);
  if (!task) return Start(slot, true, 0);
  if (slot + 1 < kSlots) return Start(slot + 1, false, 0);
  return DatalogFirst;
}

TMemoryBlock TBrickMemoryMap::Block(int slot, bool task, int number) const {
  const int start = Start(slot, task, number);
  return {slot, task, number, start, NextStart(slot, task, number) - start};
}

std::vector<TMemoryBlock> TBrickMemoryMap::Present() const {
  std::vector<TMemoryBlock> blocks;
  for (int slot = 0; slot < kSlots; ++slot)
    for (bool task : {false, true})
      for (int n = 0; n < (task ? kTasksPerSlot : kSubsPerSlot); ++n)
        if (const TMemoryBlock block = Block(slot, task, n); block.Size > 0) blocks.push_back(block);
  return blocks;
}

int TBrickMemoryMap::SlotBytes(int slot) const {
  const int end = slot + 1 < kSlots ? Start(slot + 1, false, 0) : DatalogFirst;
  return end - Start(slot, false, 0);
}
