#pragma once
// The driver's waits on a compressed clock, for tests of faults against the simulated brick: a
// silent or late brick costs a fifth of the wire's real time. What the brick itself takes (its
// lateness, its processing) is compressed by the same factor with Compressed(), so that it stands
// to the driver's waits as at the real timing. The line's short waits (echo slack, wake-up probe,
// slices, quiet gap, the tower's sleep) stay as they are: they bound the machine's scheduling
// more than the brick.

#include "driver/driver_timing.h"

constexpr int kClockCompression = 5;

template <class TDuration>
constexpr TDuration Compressed(TDuration real) {
  return real / kClockCompression;
}

// For a brick without pacing, whose bytes take no time on the line, the wire's byte time in the
// deadlines and the wait for a frame still arriving are compressed too; a brick paced at 2400 baud
// keeps them (atWireSpeed).
inline TDriverTiming CompressedTiming(bool atWireSpeed = false) {
  TDriverTiming timing;
  if (!atWireSpeed) {
    timing.Tower.ByteTime = Compressed(timing.Tower.ByteTime);
    timing.Tower.SettleBudget = Compressed(timing.Tower.SettleBudget);
  }
  timing.Tower.ReplyTimeout = Compressed(timing.Tower.ReplyTimeout);
  timing.BlockReply = Compressed(timing.BlockReply);
  timing.FirmwareBlockReply = Compressed(timing.FirmwareBlockReply);
  timing.FirmwareEraseReply = Compressed(timing.FirmwareEraseReply);
  timing.FirmwareUnlockReply = Compressed(timing.FirmwareUnlockReply);
  return timing;
}
