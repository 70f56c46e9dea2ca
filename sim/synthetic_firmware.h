#pragma once
// A small synthetic firmware image for the tests and benchmarks, never a real one: bytes that follow a
// simple pattern from 0x8000, with the unlock text the brick's ROM looks for and, after it, the
// version the simulated brick then reports. Written out as S-records, 16 data bytes a line.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<uint8_t> SyntheticFirmware(size_t size, uint8_t major = 3, uint8_t minor = 28,
                                              bool withUnlockText = true) {
  std::vector<uint8_t> image(size);
  uint32_t state = 0x1234567u;
  for (uint8_t& byte : image) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(state >> 16);
  }
  constexpr std::string_view unlock = "Do you byte, when I knock?";
  const size_t at = size / 2;
  if (withUnlockText && at + unlock.size() + 2 <= size) {
    std::copy(unlock.begin(), unlock.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    image[at + unlock.size()] = major;
    image[at + unlock.size() + 1] = minor;
  }
  return image;
}

// One record: type digit, address (2, 3 or 4 bytes by type), data, checksum.
inline std::string SRecordLine(int type, uint32_t address, const uint8_t* data, size_t size) {
  const int addressBytes = type == 2 || type == 8 ? 3 : type == 3 || type == 7 ? 4 : 2;
  std::vector<uint8_t> bytes{static_cast<uint8_t>(addressBytes + size + 1)};
  for (int i = addressBytes - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(address >> (8 * i)));
  bytes.insert(bytes.end(), data, data + size);
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  bytes.push_back(static_cast<uint8_t>(~sum));
  std::string line = "S" + std::to_string(type);
  char cell[3];
  for (uint8_t b : bytes) {
    std::snprintf(cell, sizeof cell, "%02X", b);
    line += cell;
  }
  return line + "\n";
}

inline std::string SRecordsOf(const std::vector<uint8_t>& image, uint32_t start = 0x8000) {
  const std::string header = "synthetic";
  std::string text = SRecordLine(0, 0, reinterpret_cast<const uint8_t*>(header.data()), header.size());
  for (size_t at = 0; at < image.size(); at += 16)
    text +=
        SRecordLine(1, start + static_cast<uint32_t>(at), image.data() + at, std::min<size_t>(16, image.size() - at));
  return text + SRecordLine(9, start, nullptr, 0);
}
