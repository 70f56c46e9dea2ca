#pragma once
// One checked statement, as the sender turns it into one call on the brick control.

#include <algorithm>
#include <array>
#include <cstdint>

constexpr int MaxCommandRecords = 1500;

struct TCommandRecord {
  int32_t Command = 0;                          // command number 1..60
  std::array<int32_t, 5> Params{-1, -1, -1, -1, -1};  // Params[0] is the first parameter; -1 = no value
  int32_t StartPos = 0;                         // source position of the statement's first character
  int32_t EndPos = 0;                           // source position of its ")"
};

// The checked program: records 1..CommandCount live in CommandList[0..CommandCount-1].
struct TCommandList {
  std::array<TCommandRecord, MaxCommandRecords> CommandList{};
  int32_t CommandCount = 0;

  // How many records there are to walk, whatever CommandCount was set to.
  int Records() const { return std::clamp(CommandCount, 0, MaxCommandRecords); }
};
