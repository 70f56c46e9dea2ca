#pragma once
// The brick's packets as plain bytes, for both ends of the IR link: the host (the tower driver)
// and the simulated brick. A packet is "55 FF 00", each body byte followed by its complement,
// then the checksum and its complement. The body is the opcode and its arguments. No Qt here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using TBytes = std::vector<uint8_t>;

namespace RcxFrame {

constexpr uint8_t kHeader[] = {0x55, 0xFF, 0x00};
constexpr size_t kHeaderSize = 3;
constexpr uint8_t kToggleBit = 0x08;       // flipped on a repeated opcode
constexpr uint8_t kSetMessage = 0xF7;      // never toggled, never answered
constexpr uint8_t kTransferData = 0x45;    // download data block
constexpr uint8_t kUploadDatalog = 0xA4;

// Sum of the bytes mod 256: the packet checksum and the download block checksum alike.
uint8_t Checksum(const uint8_t* data, size_t size);
inline uint8_t Checksum(const TBytes& bytes) { return Checksum(bytes.data(), bytes.size()); }

// The whole packet for a body: header, byte/complement pairs, checksum pair.
TBytes EncodePacket(const TBytes& body);
// Bytes on the wire for a body of n bytes (3 + 2n + 2).
constexpr size_t PacketSize(size_t bodySize) { return kHeaderSize + 2 * bodySize + 2; }

// The opcode with the toggle bit cleared: the same request in its plain form.
constexpr uint8_t PlainOpcode(uint8_t opcode) { return static_cast<uint8_t>(opcode & ~kToggleBit); }
// The opcode a reply to this request (as sent) carries.
constexpr uint8_t ReplyOpcode(uint8_t requestOpcode) { return static_cast<uint8_t>(~requestOpcode); }
// Requests that only read the brick: alive, poll, versions, memory map, battery, datalog upload.
constexpr bool OnlyReads(uint8_t opcode) {
  constexpr uint8_t kReading[] = {0x10, 0x12, 0x15, 0x20, 0x30, 0xA4};
  for (uint8_t reading : kReading)
    if (PlainOpcode(opcode) == reading) return true;
  return false;
}
// Whether a reply's first body byte answers this request as it was sent, toggle bit included: the
// twin's complement answers an earlier request or an earlier attempt, never this one.
constexpr bool AnswersRequest(uint8_t replyOpcode, uint8_t requestOpcode) {
  return replyOpcode == ReplyOpcode(requestOpcode);
}

// The host's toggle rule: keeps the opcode last sent and flips bit 0x08 of a request whose
// opcode equals it, so the brick carries the new request out. A retry must resend the bytes
// already built, not pass through here again.
class TToggle {
 public:
  // The opcode to send for this request; remembered as the last one sent.
  uint8_t Next(uint8_t opcode);
  // Rewrites the body's opcode by the rule above.
  void Apply(TBytes& body) { if (!body.empty()) body[0] = Next(body[0]); }
  // Forgets the last opcode (a fresh port, a brick that may have restarted).
  void Reset() { LastSent.reset(); }
  // Notes an opcode sent outside the rule (the flipped retry of a run's first request).
  void Sent(uint8_t opcode) { LastSent = opcode; }
  std::optional<uint8_t> Last() const { return LastSent; }

 private:
  std::optional<uint8_t> LastSent;  // opcode byte of the last request, as sent
};

// The payload lengths a reply to a request may carry (after the reply opcode): usually one,
// sometimes a shorter second form (no datalog entries; no status byte on 52 / 62).
struct TReplyLength {
  bool Answered = true;  // false: the brick sends no reply at all (set message, program-only codes)
  size_t Payload = 0;    // the full payload
  size_t Short = 0;      // also accepted; equals Payload when there is one form only
};
TReplyLength ReplyLengthFor(const TBytes& requestBody);

// Result of looking for a reply in the bytes received so far.
struct TReplyScan {
  bool Found = false;     // a valid reply is in Body
  bool BadFrame = false;  // a frame with the right opcode but a broken complement or checksum was seen
  TBytes Body;            // reply opcode and payload, without the checksum
  size_t End = 0;         // index just past the reply's checksum pair (when Found)
};

// Looks for the reply to requestBody (as sent) in data, skipping the echo and any other traffic.
// Accepts "55 FF 00", "FF 00" or "00" before the reply opcode, so a lost first byte is survived.
// Every candidate is tried, also those after one still arriving, so that a reply found in some
// bytes is found in every longer run of them. Not found yet means: wait for more bytes (or give
// up at the deadline).
TReplyScan ScanReply(const uint8_t* data, size_t size, const TBytes& requestBody);
inline TReplyScan ScanReply(const TBytes& data, const TBytes& requestBody) {
  return ScanReply(data.data(), data.size(), requestBody);
}

// Body bytes after the opcode of a request, given the bytes after the opcode seen so far
// (a download block carries its own length). Empty while that is not yet known; -1 for an
// opcode the brick does not know.
std::optional<int> RequestArgumentCount(uint8_t opcode, const uint8_t* arguments, size_t known);

// Byte-at-a-time reader of requests on the brick's side: skips until "55 FF 00", checks every
// complement and the checksum. A broken packet is dropped silently and the reader resynchronises.
class TRequestReader {
 public:
  // Feeds one byte; returns the body of a request completed by it.
  std::optional<TBytes> Feed(uint8_t byte);
  void Reset();

 private:
  size_t HeaderSeen = 0;       // bytes of "55 FF 00" matched so far
  bool HaveValue = false;      // the first byte of a pair is held
  uint8_t Value = 0;           // that byte
  TBytes Body;                 // body bytes received
  std::optional<int> Needed;   // argument count once known
};

// "55 FF 00 10 EF": two-digit upper-case hex separated by blanks, for logs and test messages.
std::string HexBytes(const uint8_t* data, size_t size);
inline std::string HexBytes(const TBytes& bytes) { return HexBytes(bytes.data(), bytes.size()); }

}  // namespace RcxFrame
