#pragma once
// The tower driver's waits: the exchange's own and the brick's longer work on a download. The
// defaults are the real brick's; tests of faults pass them compressed.

#include "tower/tower_link.h"

struct TDriverTiming {
  using TDuration = TTowerLink::TDuration;
  TTowerTiming Tower;                        // the exchange with the tower
  TDuration BlockReply{1000};                // a program block: the brick stores it before it answers
  TDuration FirmwareBlockReply{300};         // a block of firmware
  TDuration FirmwareEraseReply{500};         // the old firmware deleted
  TDuration FirmwareUnlockReply{2000};       // the brick checks the whole image before it answers
};
