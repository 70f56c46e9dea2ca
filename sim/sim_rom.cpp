// The simulated brick without firmware: what its ROM answers. Alive, the versions (firmware 0.0),
// delete firmware, and the firmware download: start with the load address and the image's
// checksum, blocks numbered 1, 2, ... and the last one 0, each with its one-byte sum, and the
// unlock. Everything else, program downloads included, gets no reply.
//
// The simulated brick's own convention for the version it reports afterwards: the two bytes
// after the unlock text in the image (major, minor).

#include <algorithm>
#include <string_view>

#include "sim/sim_rcx.h"

namespace {

constexpr uint8_t kVersionsKey[] = {0x01, 0x03, 0x05, 0x07, 0x0B};
constexpr uint8_t kUnlockKey[] = {0x4C, 0x45, 0x47, 0x4F, 0xAE};
constexpr uint16_t kCheckedFrom = 0x8000, kCheckedTo = 0xCC00;  // the range the ROM sums and searches
constexpr std::string_view kUnlockText = "Do you byte, when I knock?";
constexpr std::string_view kUnlockReply = "Just a bit off the block!";
constexpr uint8_t kOk = 0, kBlockChecksum = 3, kImageChecksum = 4, kNoDownload = 6;

uint16_t U16(const TBytes& body, size_t at) { return static_cast<uint16_t>(body[at] | body[at + 1] << 8); }

bool HasKey(const TBytes& body, const uint8_t (&key)[5]) { return std::equal(key, key + 5, body.begin() + 1); }

}  // namespace

void TSimRcx::RemoveFirmware() {
  StopAllTasks();
  FirmwareInstalled = false;
  Slots = {};
  Loading = {};
  FirmwareLoad = {};
  DatalogCapacity = 0;
  Log.clear();
  Variables.fill(0);
}

TSimTime TSimRcx::ProcessingTime(const TBytes& body) const {
  return !body.empty() && RcxFrame::PlainOpcode(body[0]) == 0xA5 ? UnlockTime : TSimTime{0};
}

std::optional<TBytes> TSimRcx::DoRom(const TBytes& body) {
  switch (RcxFrame::PlainOpcode(body[0])) {
    case 0x10:
    case 0x15: return DoQueries(body);
    case 0x65: return HasKey(body, kVersionsKey) ? std::optional<TBytes>(TBytes{}) : std::nullopt;
    case 0x75:
      FirmwareLoad = {true, false, U16(body, 1), U16(body, 3), 1, {}};
      return TBytes{kOk};
    case 0x45: return FirmwareBlock(body);
    case 0xA5: return UnlockFirmware(body);
    default: return std::nullopt;
  }
}

std::optional<TBytes> TSimRcx::FirmwareBlock(const TBytes& body) {
  if (!FirmwareLoad.Active) return TBytes{kNoDownload};
  const uint16_t block = U16(body, 1);
  const size_t size = U16(body, 3);
  if (block != 0 && block != FirmwareLoad.NextBlock) return std::nullopt;  // out of order: silence
  const uint8_t* data = body.data() + 5;
  if (block != 0 && RcxFrame::Checksum(data, size) != body[5 + size]) return TBytes{kBlockChecksum};
  FirmwareLoad.Image.insert(FirmwareLoad.Image.end(), data, data + size);
  if (block != 0) {
    ++FirmwareLoad.NextBlock;
    return TBytes{kOk};
  }
  FirmwareLoad.Active = false;
  unsigned sum = 0;
  for (size_t i = 0; i < FirmwareLoad.Image.size(); ++i) {
    const size_t address = FirmwareLoad.Address + i;
    if (address >= kCheckedFrom && address < kCheckedTo) sum += FirmwareLoad.Image[i];
  }
  if (static_cast<uint16_t>(sum) != FirmwareLoad.Checksum) return TBytes{kImageChecksum};
  FirmwareLoad.Complete = true;
  return TBytes{kOk};
}

// A wrong key, no complete image or no unlock text in the checked range: no reply (the real
// brick buzzes low).
std::optional<TBytes> TSimRcx::UnlockFirmware(const TBytes& body) {
  if (!HasKey(body, kUnlockKey) || !FirmwareLoad.Complete) return std::nullopt;
  const TBytes& image = FirmwareLoad.Image;
  const size_t checked =
      std::min(image.size(), size_t{kCheckedTo} - std::min<size_t>(FirmwareLoad.Address, kCheckedTo));
  const auto end = image.begin() + static_cast<std::ptrdiff_t>(checked);
  const auto text = std::search(image.begin(), end, kUnlockText.begin(), kUnlockText.end());
  if (text == end) return std::nullopt;
  const auto version = text + static_cast<std::ptrdiff_t>(kUnlockText.size());
  FirmwareMajor = version < image.end() ? *version : 0;
  FirmwareMinor = version + 1 < image.end() ? *(version + 1) : 0;
  FirmwareInstalled = true;
  FirmwareLoad = {};
  ++FirmwareDownloads;
  return TBytes(kUnlockReply.begin(), kUnlockReply.end());
}
