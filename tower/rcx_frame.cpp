#include "tower/rcx_frame.h"

#include <array>
#include <cstdio>

namespace RcxFrame {
namespace {

constexpr int kUnknown = -1;
constexpr int kBlockHeader = 4;  // iL iH kL kH before a block's data

// Argument bytes after each plain opcode, so the brick's reader knows where the checksum is.
// Opcodes with bit 0x08 set are the toggled twins of these and share their rows.
struct TArgumentRow {
  uint8_t Opcode;
  uint8_t Count;
};
constexpr TArgumentRow ArgumentTable[] = {
    // opcode  arguments
    {0x10, 0},  // alive
    {0x12, 2},  // poll: source, number
    {0x13, 3},  // set power: mask, source, number
    {0x14, 4},  // set variable: variable, source, number i16
    {0x15, 5},  // firmware check key
    {0x17, 1},  // gosub
    {0x20, 0},  // memory map
    {0x21, 1},  // on / off / float
    {0x22, 2},  // set watch
    {0x23, 3},  // play tone: frequency u16, duration
    {0x24, 4},  // sum variable
    {0x25, 5},  // start task download: 00, task u16, length u16
    {0x27, 1},  // branch near
    {0x30, 0},  // battery
    {0x31, 1},  // transmit range
    {0x32, 2},  // sensor type
    {0x33, 3},  // select display
    {0x34, 4},  // subtract variable
    {0x35, 5},  // start sub download
    {0x37, 1},  // decrement loop counter, near
    {0x40, 0},  // delete all tasks
    {0x42, 2},  // sensor mode
    {0x43, 3},  // wait
    {0x44, 4},  // divide variable
    {0x45, 4},  // transfer data: block u16, count u16 (then the data and its checksum)
    {0x50, 0},  // stop all tasks
    {0x51, 1},  // play system sound
    {0x52, 2},  // set datalog size
    {0x54, 4},  // multiply variable
    {0x61, 1},  // delete task
    {0x62, 2},  // datalog next
    {0x64, 4},  // sign of variable
    {0x65, 5},  // delete firmware: key
    {0x70, 0},  // delete all subs
    {0x71, 1},  // start task
    {0x72, 2},  // branch far
    {0x74, 4},  // absolute value of variable
    {0x75, 5},  // start firmware download: address u16, checksum u16, 00
    {0x81, 1},  // stop task
    {0x82, 2},  // set loop counter
    {0x84, 4},  // and variable
    {0x85, 6},  // test and branch, near
    {0x91, 1},  // select program
    {0x92, 2},  // decrement loop counter, far
    {0x94, 4},  // or variable
    {0x95, 7},  // test and branch, far
    {0xA1, 1},  // clear timer
    {0xA4, 4},  // upload datalog: from u16, count u16
    {0xA5, 5},  // unlock firmware: key
    {0xB1, 1},  // power-down time
    {0xB2, 2},  // send message
    {0xC1, 1},  // delete sub
    {0xD1, 1},  // clear sensor value
    {0xE1, 1},  // direction
    {0xF6, 0},  // return from sub
    {0xF7, 1},  // set message
};

// Reply payloads that are not empty, by plain request opcode.
struct TPayloadRow {
  uint8_t Opcode;
  uint8_t Payload;
  uint8_t Short;
};
constexpr TPayloadRow PayloadTable[] = {
    // opcode  payload  short form
    {0x12, 2, 2},      // poll: value i16
    {0x15, 8, 8},      // versions: 4 x i16
    {0x20, 188, 188},  // memory map: 94 x u16
    {0x25, 1, 1},      // start task download: status
    {0x30, 2, 2},      // battery: millivolts u16
    {0x35, 1, 1},      // start sub download: status
    {0x45, 1, 1},      // transfer data: status
    {0x52, 1, 0},      // set datalog size: status, which some bricks leave out
    {0x62, 1, 0},      // datalog next: status, likewise
    {0x75, 1, 1},      // start firmware download: status
    {0xA5, 25, 25},    // unlock firmware: the brick's short text
};

// Codes that exist only inside downloaded byte code: a brick answers none of them directly.
constexpr uint8_t ProgramOnly[] = {0x17, 0x27, 0x37, 0x43, 0x72, 0x82, 0x85, 0x92, 0x95, 0xB2, 0xF6};

int ArgumentCount(uint8_t opcode) {
  const uint8_t plain = opcode == kSetMessage ? opcode : PlainOpcode(opcode);
  for (const TArgumentRow& row : ArgumentTable)
    if (row.Opcode == plain) return row.Count;
  return kUnknown;
}

bool IsProgramOnly(uint8_t plain) {
  for (uint8_t op : ProgramOnly)
    if (op == plain) return true;
  return false;
}

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

bool IsPair(uint8_t b, uint8_t complement) { return static_cast<uint8_t>(b ^ complement) == 0xFF; }

// Reads one candidate reply whose opcode pair starts at data[start]: sets Found when it is valid,
// BadFrame when it is broken, neither while it may still grow.
void ReadCandidate(const uint8_t* data, size_t size, size_t start, const TReplyLength& length, TReplyScan& scan) {
  TBytes body;
  for (size_t at = start; at + 1 < size; at += 2) {
    if (!IsPair(data[at], data[at + 1])) {
      scan.BadFrame = true;
      return;
    }
    const size_t payload = body.empty() ? 0 : body.size() - 1;
    const bool mayEnd = !body.empty() && (payload == length.Payload || payload == length.Short);
    if (mayEnd && data[at] == Checksum(body)) {
      scan.Found = true;
      scan.Body = std::move(body);
      scan.End = at + 2;
      return;
    }
    if (!body.empty() && payload >= length.Payload) {
      scan.BadFrame = true;  // the checksum pair is wrong
      return;
    }
    body.push_back(data[at]);
  }
}

}  // namespace

uint8_t Checksum(const uint8_t* data, size_t size) {
  unsigned sum = 0;
  for (size_t i = 0; i < size; ++i) sum += data[i];
  return static_cast<uint8_t>(sum & 0xFF);
}

TBytes EncodePacket(const TBytes& body) {
  TBytes packet(std::begin(kHeader), std::end(kHeader));
  packet.reserve(PacketSize(body.size()));
  for (uint8_t b : body) {
    packet.push_back(b);
    packet.push_back(static_cast<uint8_t>(~b));
  }
  const uint8_t sum = Checksum(body);
  packet.push_back(sum);
  packet.push_back(static_cast<uint8_t>(~sum));
  return packet;
}

uint8_t TToggle::Next(uint8_t opcode) {
  if (opcode != kSetMessage && LastSent && *LastSent == opcode) opcode ^= kToggleBit;
  LastSent = opcode;
  return opcode;
}

TReplyLength ReplyLengthFor(const TBytes& requestBody) {
  TReplyLength length;
  if (requestBody.empty()) return {false, 0, 0};
  const uint8_t opcode = requestBody[0];
  const uint8_t plain = PlainOpcode(opcode);
  if (opcode == kSetMessage || IsProgramOnly(plain) || ArgumentCount(opcode) == kUnknown)
    return {false, 0, 0};
  if (plain == kUploadDatalog) {
    const size_t count = requestBody.size() >= 5 ? Word(&requestBody[3]) : 0;
    return {true, 3 * count, 0};
  }
  for (const TPayloadRow& row : PayloadTable)
    if (row.Opcode == plain) return {true, row.Payload, row.Short};
  return length;
}

TReplyScan ScanReply(const uint8_t* data, size_t size, const TBytes& requestBody) {
  TReplyScan scan;
  if (requestBody.empty()) return scan;
  const TReplyLength length = ReplyLengthFor(requestBody);
  const uint8_t request = requestBody[0];
  // Every accepted header form ends in 00, and the opcode pair follows it.
  for (size_t zero = 0; zero + 2 < size; ++zero) {
    if (data[zero] != 0x00) continue;
    const uint8_t opcode = data[zero + 1];
    if (!IsPair(opcode, data[zero + 2]) || !AnswersRequest(opcode, request)) continue;
    ReadCandidate(data, size, zero + 1, length, scan);
    if (scan.Found) return scan;
  }
  return scan;
}

std::optional<int> RequestArgumentCount(uint8_t opcode, const uint8_t* arguments, size_t known) {
  const int count = ArgumentCount(opcode);
  if (count == kUnknown || PlainOpcode(opcode) != kTransferData) return count;
  if (known < kBlockHeader) return std::nullopt;
  return kBlockHeader + Word(&arguments[2]) + 1;
}

std::optional<TBytes> TRequestReader::Feed(uint8_t byte) {
  if (HeaderSeen < kHeaderSize) {
    if (byte == kHeader[HeaderSeen]) ++HeaderSeen;
    else HeaderSeen = byte == kHeader[0] ? 1 : 0;
    return std::nullopt;
  }
  if (!HaveValue) {
    HaveValue = true;
    Value = byte;
    return std::nullopt;
  }
  HaveValue = false;
  if (!IsPair(Value, byte)) {
    // The broken pair may be the start of the next packet's header (a packet cut short, then sent again).
    const size_t seen = Value == kHeader[0] && byte == kHeader[1] ? 2 : byte == kHeader[0] ? 1 : 0;
    Reset();
    HeaderSeen = seen;
    return std::nullopt;
  }
  const bool isChecksum = Needed && *Needed >= 0 && Body.size() == static_cast<size_t>(*Needed) + 1;
  if (isChecksum) {
    TBytes body = std::move(Body);
    const bool valid = Checksum(body) == Value;
    Reset();
    if (valid) return body;
    return std::nullopt;
  }
  Body.push_back(Value);
  if (!Needed) Needed = RequestArgumentCount(Body[0], Body.data() + 1, Body.size() - 1);
  if (Needed && *Needed < 0) Reset();  // an unknown opcode: nothing to answer
  return std::nullopt;
}

void TRequestReader::Reset() {
  HeaderSeen = 0;
  HaveValue = false;
  Value = 0;
  Body.clear();
  Needed.reset();
}

std::string HexBytes(const uint8_t* data, size_t size) {
  std::string text;
  text.reserve(size * 3);
  std::array<char, 4> cell{};
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(cell.data(), cell.size(), i == 0 ? "%02X" : " %02X", data[i]);
    text += cell.data();
  }
  return text;
}

}  // namespace RcxFrame
