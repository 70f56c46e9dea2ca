#pragma once
// The brick's memory map (request 20): where each slot's subs and tasks start, where the datalog
// lies and how much is free. The brick stores the programs of slot 0 to 4 one after another, each
// slot's subs before its tasks, with the datalog behind the last of them; a block's size is the
// distance to the start of the one stored after it, and a block that is not there has size 0.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct TMemoryBlock {
  int Slot = 0;        // program slot 0 to 4 (the display shows 1 to 5)
  bool Task = false;   // a task, else a sub
  int Number = 0;      // task 0 to 9, sub 0 to 7
  int Address = 0;     // where the brick stored it
  int Size = 0;        // bytes, 0 when it is not there
};

class TBrickMemoryMap {
 public:
  static constexpr int kSlots = 5;
  static constexpr int kSubsPerSlot = 8;
  static constexpr int kTasksPerSlot = 10;
  static constexpr int kWords = kSlots * (kSubsPerSlot + kTasksPerSlot) + 4;  // 94
  static constexpr int kReplyBytes = 2 * kWords;

  // The map from the reply's payload (94 big-endian words); none when the payload is short or its
  // addresses do not run in storage order, which no brick reports.
  static std::optional<TBrickMemoryMap> FromReply(const std::vector<uint8_t>& payload);

  // One block's place and size.
  TMemoryBlock Block(int slot, bool task, int number) const;
  // The blocks present (size above 0), slot by slot, subs before tasks.
  std::vector<TMemoryBlock> Present() const;
  // Bytes of all blocks present in one slot.
  int SlotBytes(int slot) const;
  int ProgramBytes() const { return DatalogFirst - ProgramStart(); }
  // Bytes the datalog holds reserved (its entries of 3 bytes, the count's entry included).
  int DatalogBytes() const { return FirstFree - DatalogFirst; }
  // Bytes still free for programs and a datalog.
  int FreeBytes() const { return LastValid >= FirstFree ? LastValid - FirstFree + 1 : 0; }
  int TotalBytes() const { return LastValid - ProgramStart() + 1; }

 private:
  int Start(int slot, bool task, int number) const;
  int ProgramStart() const { return Start(0, false, 0); }
  // The start of the block stored after this one (the datalog after the last).
  int NextStart(int slot, bool task, int number) const;

  std::array<uint16_t, kSlots * kSubsPerSlot> SubStarts{};    // slot-major
  std::array<uint16_t, kSlots * kTasksPerSlot> TaskStarts{};  // slot-major
  int DatalogFirst = 0;  // first byte of the datalog
  int DatalogNext = 0;   // where the next datalog entry goes
  int FirstFree = 0;     // first byte after the datalog
  int LastValid = 0;     // last byte of program memory
};
