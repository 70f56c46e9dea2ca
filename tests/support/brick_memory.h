#pragma once
// What the simulated brick holds, to compare before and after an action that must leave it alone:
// its firmware and version, the tasks of its program slot and its variables.

#include <array>
#include <optional>
#include <vector>

#include "sim/sim_rcx.h"

struct TBrickMemory {
  bool Firmware = false;
  int Major = 0, Minor = 0;
  std::vector<std::optional<TBytes>> Tasks;
  std::array<int16_t, TSimRcx::kVariables> Variables{};
  bool operator==(const TBrickMemory&) const = default;
};

inline TBrickMemory MemoryOf(const TSimRcx& rcx) {
  TBrickMemory memory{rcx.FirmwareInstalled, rcx.FirmwareMajor, rcx.FirmwareMinor, {}, rcx.Variables};
  for (int task = 0; task < TSimRcx::kTasks; ++task) memory.Tasks.push_back(rcx.Task(rcx.Program, task));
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
