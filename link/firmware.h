#pragma once
// What the brick control tells about the brick's firmware, and what a firmware download reports
// on its way and at its end.

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "link/srecord.h"

// The versions the brick reports (request 15): its ROM's and its firmware's; firmware 0.0 = none.
struct TRcxVersions {
  int RomMajor = 0;
  int RomMinor = 0;
  int FirmwareMajor = 0;
  int FirmwareMinor = 0;

  bool HasFirmware() const { return FirmwareMajor != 0 || FirmwareMinor != 0; }
  // "ROM 3.1, firmware 3.9".
  QString Text() const;
};

struct TFirmwareProgress {
  int BlocksSent = 0;
  int Blocks = 0;
  std::chrono::seconds TimeLeft{0};  // estimated from the blocks sent so far
};

struct TFirmwareCallbacks {
  std::function<void(const TFirmwareProgress&)> Progress;  // after each step and each block
  std::function<bool()> Cancelled;                         // asked before each block
};

struct TFirmwareOutcome {
  bool Ok = false;
  bool Cancelled = false;
  QString Message;                       // what happened and, after a failure, what to do
  std::optional<TRcxVersions> Versions;  // read back from the brick at the end, when it answered
  bool NoAnswer = false;                 // it failed because the brick stopped answering, not refusing
};
