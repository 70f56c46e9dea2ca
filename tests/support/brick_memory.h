#pragma once
// What the simulated brick holds, to compare before and after an action that must leave it alone:
// its firmware and version, every task and sub of every program slot, and its variables.

#include <array>
#include <optional>
#include <vector>

#include "sim/sim_rcx.h"

struct TBrickMemory {
  bool Firmware = false;
  int Major = 0, Minor = 0;
  int Slot = 0;                                 // the program slot selected
  std::vector<std::optional<TBytes>> Programs;  // slot by slot: its tasks, then its subs
  std::array<int16_t, TSimRcx::kVariables> Variables{};
  bool operator==(const TBrickMemory&) const = default;

  // A task of the selected slot.
  const std::optional<TBytes>& Task(int task) const {
    return Programs[size_t(Slot * (TSimRcx::kTasks + TSimRcx::kSubs) + task)];
  }
};

inline TBrickMemory MemoryOf(const TSimRcx& rcx) {
  TBrickMemory memory{rcx.FirmwareInstalled, rcx.FirmwareMajor, rcx.FirmwareMinor, rcx.Program, {}, rcx.Variables};
  for (int slot = 0; slot < TSimRcx::kSlots; ++slot) {
    for (int task = 0; task < TSimRcx::kTasks; ++task) memory.Programs.push_back(rcx.Task(slot, task));
    for (int sub = 0; sub < TSimRcx::kSubs; ++sub) memory.Programs.push_back(rcx.Sub(slot, sub));
  }
  return memory;
}

// Firmware 3.9 with task 0 stored (a two-byte sound) and variable 3 at 1234.
inline void GiveFirmwareAndProgram(TSimRcx& rcx) {
  rcx.FirmwareInstalled = true;
  rcx.FirmwareMajor = 3;
  rcx.FirmwareMinor = 9;
  for (const TBytes& request : std::vector<TBytes>{{0x25, 0, 0, 0, 2, 0}, {0x45, 0, 0, 2, 0, 0x51, 1, 0x52}})
    rcx.Execute(request);
  rcx.Variables[3] = 1234;
}
