#pragma once
// A program that keeps the simulated brick busy: task 0 adds 1 to variable 0 every 10 ms, for
// ever, downloaded straight into the brick and started.

#include <algorithm>

#include "sim/sim_brick.h"
#include "tower/rcx_frame.h"

inline void RunCounter(TSimBrick& b) {
  const TBytes code = {0x24, 0, 2, 1, 0, 0x43, 2, 1, 0, 0x27, 0x8A};
  b.Rcx.Execute({0x25, 0, 0, 0, uint8_t(code.size()), 0});
  TBytes transfer(5 + code.size() + 1, 0);
  transfer[0] = 0x45;
  transfer[3] = uint8_t(code.size());
  std::copy(code.begin(), code.end(), transfer.begin() + 5);
  transfer.back() = RcxFrame::Checksum(code);
  b.Rcx.Execute(transfer);
  b.Rcx.StartTask(0);
}
