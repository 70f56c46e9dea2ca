#pragma once
// Putting firmware into a brick whose batteries were out: the frames of each step and the whole
// sequence over the tower link. Alive and the versions first; delete the old firmware; start the
// download with the load address and the image's checksum; the image in blocks of 200 bytes,
// numbered 1, 2, ... and the last one 0; unlock; the versions again. A lost reply is recovered by
// resending the identical frame. Widget-free: the caller shows the progress and may cancel.

#include <optional>

#include "driver/driver_timing.h"
#include "link/firmware.h"
#include "tower/rcx_frame.h"
#include "tower/tower_link.h"

namespace FirmwareFrames {

constexpr uint8_t kGetVersions = 0x15, kDeleteFirmware = 0x65, kStartDownload = 0x75, kUnlock = 0xA5;
constexpr uint8_t kKey[] = {0x01, 0x03, 0x05, 0x07, 0x0B};        // versions and delete firmware
constexpr uint8_t kUnlockKey[] = {0x4C, 0x45, 0x47, 0x4F, 0xAE};  // the unlock key, as the ROM expects it
constexpr size_t kBlockData = 200;                                 // image bytes per block

TBytes GetVersions();
TBytes DeleteFirmware();
// 75, the load address and the checksum (each low byte first), and 00.
TBytes StartDownload(uint16_t address, uint16_t checksum);
// 45, the block number and the count (low bytes first), the data and its one-byte sum.
TBytes TransferBlock(uint16_t number, const uint8_t* data, size_t size);
TBytes Unlock();
// The versions from the reply's payload: four 16-bit values, high byte first.
std::optional<TRcxVersions> ParseVersions(const TBytes& payload);
// Blocks an image of this size is sent in.
int BlockCount(size_t size);

}  // namespace FirmwareFrames

class TFirmwareDownload {
 public:
  static constexpr int kAttempts = 4;  // a block frame, at most

  TFirmwareDownload(TTowerLink& link, int attempts, const TDriverTiming& timing)
      : Link(link), Attempts(attempts), Timing(timing) {}

  // The whole sequence; the versions read back decide whether the brick has firmware now.
  TFirmwareOutcome Run(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks);

 private:
  bool Step(const TBytes& body, TTowerLink::TDuration timeout, const QString& failure, TReply& reply);
  bool SendImage(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks);
  bool SendBlock(const TBytes& body, int index, int blocks);
  void Report(const TFirmwareCallbacks& callbacks, int sent, int blocks) const;
  TFirmwareOutcome Finish(bool unlocked);

  TTowerLink& Link;
  int Attempts;
  TDriverTiming Timing;
  TFirmwareOutcome Outcome;
  std::chrono::steady_clock::time_point BlocksStarted;
};

// Asks for the versions once (with retries); empty when the brick does not answer.
std::optional<TRcxVersions> ReadRcxVersions(TTowerLink& link, int attempts);
