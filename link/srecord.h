#pragma once
// Motorola S-record text read into one memory image: the form in which the brick's firmware is
// distributed, whatever the file is called. Every record's length and checksum is checked, and a
// damaged file is refused with the number of its first bad line before anything is sent. No Qt here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes of an image as they lie in the brick's memory, from Start on; a gap between records
// is filled with zero bytes.
struct TFirmwareImage {
  static constexpr uint32_t kLoadAddress = 0x8000;   // where the brick's RAM, and the firmware, begins
  static constexpr uint32_t kCheckedEnd = 0xCC00;    // the brick's ROM sums the image up to here only
  static constexpr uint32_t kMemoryEnd = 0x10000;    // past the brick's address space

  uint32_t Start = kLoadAddress;
  std::vector<uint8_t> Data;

  uint32_t End() const { return Start + static_cast<uint32_t>(Data.size()); }
  // The 16-bit sum of the image's bytes from 0x8000 up to 0xCBFF, which the brick checks.
  uint16_t Checksum() const;
};

struct TSRecordResult {
  bool Ok = false;
  TFirmwareImage Image;
  int Line = 0;        // 1-based number of the line at fault (0: the file as a whole)
  std::string Error;   // what is wrong there, for the user
};

// Reads the text of an S-record file. Header (S0), data (S1, S2, S3), count (S5, S6) and start
// (S7, S8, S9) records are understood; blank lines are skipped. Data must lie from 0x8000 up to
// 0xFFFF, start at 0x8000 and never overlap, and an end record (S7, S8 or S9) must be there.
TSRecordResult ReadSRecords(std::string_view text);
