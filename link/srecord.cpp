#include "link/srecord.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

// Address bytes after the count, by record type digit; 0 = no such type.
constexpr int AddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// The record's bytes after "Sn": count, address, data, checksum.
std::optional<std::vector<uint8_t>> HexBytes(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    const std::optional<int> high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
    if (!high || !low) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(*high << 4 | *low));
  }
  return bytes;
}

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

struct TReader {
  std::map<uint32_t, std::pair<std::vector<uint8_t>, int>> Chunks;  // data by address, with its line
  bool Ended = false;                                                // an end record (S7, S8, S9) was read
  TSRecordResult Result;

  bool Fail(int line, std::string error) {
    Result.Line = line;
    Result.Error = std::move(error);
    return false;
  }

  bool Record(std::string_view line, int number) {
    if (line.size() < 2 || (line[0] != 'S' && line[0] != 's') || !HexDigit(line[1]) || *HexDigit(line[1]) > 9)
      return Fail(number, "not an S-record");
    const int type = *HexDigit(line[1]);
    if (AddressBytes[type] == 0) return Fail(number, "an unknown record type S4");
    const std::optional<std::vector<uint8_t>> bytes = HexBytes(line.substr(2));
    if (!bytes || bytes->empty()) return Fail(number, "characters that are not hexadecimal digits");
    const size_t count = (*bytes)[0];
    if (count != bytes->size() - 1 || count < static_cast<size_t>(AddressBytes[type]) + 1)
      return Fail(number, "a record whose length does not match its count");
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < bytes->size(); ++i) sum += (*bytes)[i];
    if (static_cast<uint8_t>(~sum) != bytes->back()) return Fail(number, "a wrong checksum");
    Ended = Ended || type >= 7;
    if (type < 1 || type > 3) return true;  // header, count and start records carry no image bytes
    uint32_t address = 0;
    for (int i = 0; i < AddressBytes[type]; ++i) address = address << 8 | (*bytes)[1 + i];
    const size_t first = 1 + static_cast<size_t>(AddressBytes[type]);
    const size_t size = bytes->size() - 1 - first;
    if (size == 0) return true;
    if (address < TFirmwareImage::kLoadAddress || address + size > TFirmwareImage::kMemoryEnd)
      return Fail(number, "data outside the brick's memory for firmware (0x8000 to 0xFFFF)");
    auto [chunk, added] = Chunks.try_emplace(address);
    if (!added) return Fail(number, "data for an address that an earlier line already filled");
    chunk->second.first.assign(bytes->data() + first, bytes->data() + first + size);
    chunk->second.second = number;
    return true;
  }

  // Joins the chunks in address order, zero bytes between them; an overlap is a damaged file.
  bool Join() {
    if (Chunks.empty()) return Fail(0, "no data records: this is not a firmware image");
    if (Chunks.begin()->first != TFirmwareImage::kLoadAddress)
      return Fail(Chunks.begin()->second.second, "an image that does not start at 0x8000");
    TFirmwareImage& image = Result.Image;
    image.Start = TFirmwareImage::kLoadAddress;
    for (const auto& [address, chunk] : Chunks) {
      if (address < image.End()) return Fail(chunk.second, "data for an address that another line already filled");
      image.Data.resize(address - image.Start, 0);
      image.Data.insert(image.Data.end(), chunk.first.begin(), chunk.first.end());
    }
    // A file cut at a line break reads as whole records: only its missing end tells.
    if (!Ended) return Fail(0, "no end record (S7, S8 or S9), so the file may be cut off");
    return true;
  }
};

}  // namespace

uint16_t TFirmwareImage::Checksum() const {
  unsigned sum = 0;
  for (size_t i = 0; i < Data.size(); ++i) {
    const uint32_t address = Start + static_cast<uint32_t>(i);
    if (address >= kLoadAddress && address < kCheckedEnd) sum += Data[i];
  }
  return static_cast<uint16_t>(sum & 0xFFFF);
}

TSRecordResult ReadSRecords(std::string_view text) {
  TReader reader;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!line.empty() && !reader.Record(line, number)) return reader.Result;
  }
  reader.Result.Ok = reader.Join();
  return reader.Result;
}
