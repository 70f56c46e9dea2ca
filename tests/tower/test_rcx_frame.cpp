// The brick's packets: encoding against captured and worked byte sequences, the toggle rule,
// the host's reply scan and the brick's request reader.

#include <gtest/gtest.h>

#include "tower/rcx_frame.h"

using namespace RcxFrame;

namespace {

TBytes Concat(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const TBytes kAliveRequest = {0x55, 0xFF, 0x00, 0x10, 0xEF, 0x10, 0xEF};
const TBytes kAliveReply = {0x55, 0xFF, 0x00, 0xEF, 0x10, 0xEF, 0x10};
const TBytes kBatteryReply = {0x55, 0xFF, 0x00, 0xCF, 0x30, 0x54, 0xAB, 0x24, 0xDB, 0x47, 0xB8};
const TBytes kTaskCode = {0x51, 0x01, 0x21, 0x81, 0x43, 0x02, 0x64, 0x00, 0x21, 0x41};

struct TEncodeCase {
  const char* Name;
  TBytes Body;
  TBytes Wire;
};

const TEncodeCase EncodeCases[] = {
    {"AliveRequest", {0x10}, kAliveRequest},
    {"AliveReply", {0xEF}, kAliveReply},
    {"BatteryRequest", {0x30}, {0x55, 0xFF, 0x00, 0x30, 0xCF, 0x30, 0xCF}},
    {"BatteryReply", {0xCF, 0x54, 0x24}, kBatteryReply},
    {"ToggledBatteryRequest", {0x38}, {0x55, 0xFF, 0x00, 0x38, 0xC7, 0x38, 0xC7}},
    {"ToggledBatteryReply", {0xC7, 0x54, 0x24}, {0x55, 0xFF, 0x00, 0xC7, 0x38, 0x54, 0xAB, 0x24, 0xDB, 0x3F, 0xC0}},
    {"PollVariable3", {0x12, 0x00, 0x03}, {0x55, 0xFF, 0x00, 0x12, 0xED, 0x00, 0xFF, 0x03, 0xFC, 0x15, 0xEA}},
    {"OnAandC", {0x21, 0x85}, {0x55, 0xFF, 0x00, 0x21, 0xDE, 0x85, 0x7A, 0xA6, 0x59}},
    {"StartTaskDownload",
     {0x25, 0x00, 0x00, 0x00, 0x0A, 0x00},
     {0x55, 0xFF, 0x00, 0x25, 0xDA, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x0A, 0xF5, 0x00, 0xFF, 0x2F, 0xD0}},
    {"StartDownloadOk", {0xDA, 0x00}, {0x55, 0xFF, 0x00, 0xDA, 0x25, 0x00, 0xFF, 0xDA, 0x25}},
    {"TransferBlock0",
     Concat({{0x45, 0x00, 0x00, 0x0A, 0x00}, kTaskCode, {0xFF}}),
     {0x55, 0xFF, 0x00, 0x45, 0xBA, 0x00, 0xFF, 0x00, 0xFF, 0x0A, 0xF5, 0x00, 0xFF, 0x51, 0xAE, 0x01, 0xFE,
      0x21, 0xDE, 0x81, 0x7E, 0x43, 0xBC, 0x02, 0xFD, 0x64, 0x9B, 0x00, 0xFF, 0x21, 0xDE, 0x41, 0xBE,
      0xFF, 0x00, 0x4D, 0xB2}},
    {"TransferOk", {0xBA, 0x00}, {0x55, 0xFF, 0x00, 0xBA, 0x45, 0x00, 0xFF, 0xBA, 0x45}},
};

class Encode : public testing::TestWithParam<TEncodeCase> {};

TEST_P(Encode, GivesTheWireBytesAndReadsBack) {
  const TEncodeCase& c = GetParam();
  EXPECT_EQ(HexBytes(EncodePacket(c.Body)), HexBytes(c.Wire));
  EXPECT_EQ(PacketSize(c.Body.size()), c.Wire.size());
  TRequestReader reader;
  std::optional<TBytes> read;
  for (size_t i = 0; i < c.Wire.size(); ++i) {
    read = reader.Feed(c.Wire[i]);
    if (read) {
      EXPECT_EQ(i, c.Wire.size() - 1) << "finished early";
    }
  }
  // Requests are read back whole; replies (opcodes the brick never receives) may be unknown.
  if (read) {
    EXPECT_EQ(*read, c.Body);
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, Encode, testing::ValuesIn(EncodeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Frame, TransferBlockChecksumCoversItsData) {
  EXPECT_EQ(Checksum(kTaskCode), 0xFF);
  EXPECT_EQ(Checksum(TBytes{0xCF, 0x54, 0x24}), 0x47);
  EXPECT_EQ(Checksum(TBytes{}), 0x00);
}

TEST(Toggle, FlipsRepeatsAndKeepsMessagesPlain) {
  TToggle toggle;
  const uint8_t in[] = {0x10, 0x10, 0x10, 0x30, 0x30, 0x45, 0x45, 0x45, 0xF7, 0xF7};
  const uint8_t out[] = {0x10, 0x18, 0x10, 0x30, 0x38, 0x45, 0x4D, 0x45, 0xF7, 0xF7};
  for (size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(toggle.Next(in[i]), out[i]) << "request " << i;
  toggle.Reset();
  TBytes body = {0xF7, 0x01};
  toggle.Apply(body);
  body = {0x10};
  toggle.Apply(body);
  EXPECT_EQ(body[0], 0x10);
  EXPECT_EQ(toggle.Last(), 0x10);
}

struct TScanCase {
  const char* Name;
  TBytes Request;  // body as sent
  TBytes Input;    // bytes received: echo, noise, reply
  bool Found;
  bool BadFrame;
  TBytes Body;  // expected reply body
};

const TBytes kPoll3 = {0x12, 0x00, 0x03};
const TBytes kPollReply = EncodePacket({0xED, 0x34, 0x12});

const TScanCase ScanCases[] = {
    {"EchoThenAlive", {0x10}, Concat({kAliveRequest, kAliveReply}), true, false, {0xEF}},
    {"NoEchoAlive", {0x10}, kAliveReply, true, false, {0xEF}},
    {"LostFirstByte", {0x10}, {0xFF, 0x00, 0xEF, 0x10, 0xEF, 0x10}, true, false, {0xEF}},
    {"LostTwoBytes", {0x10}, {0x00, 0xEF, 0x10, 0xEF, 0x10}, true, false, {0xEF}},
    {"TwinsReplySkipped", {0x10}, EncodePacket({0xE7}), false, false, {}},
    {"TwinsReplyThenOwn", {0x18}, Concat({EncodePacket({0xEF}), EncodePacket({0xE7})}), true, false, {0xE7}},
    {"EarlierPollsValueSkipped", {0x1A, 0x00, 0x04}, Concat({kPollReply, EncodePacket({0xE5, 0x2C, 0x00})}), true,
     false, {0xE5, 0x2C, 0x00}},
    {"ToggledBlockReplySkipped", {0x4D, 0x00, 0x00, 0x01, 0x00, 0x51, 0x51}, EncodePacket({0xBA, 0x00}), false,
     false, {}},
    // An earlier candidate still growing (its bytes look like entries) must not end the scan.
    {"GrowingCandidateBeforeReply", {0xA4, 0x00, 0x00, 0x02, 0x00},
     {0x00, 0x5B, 0xA4, 0x11, 0xEE, 0xAA, 0x55, 0xFF, 0x00, 0x5B, 0xA4, 0x5B, 0xA4}, true, false, {0x5B}},
    {"EchoOnly", {0x10}, kAliveRequest, false, false, {}},
    {"HalfReply", {0x30}, TBytes(kBatteryReply.begin(), kBatteryReply.begin() + 7), false, false, {}},
    {"Battery", {0x30}, Concat({EncodePacket({0x30}), kBatteryReply}), true, false, {0xCF, 0x54, 0x24}},
    {"PollAfterEcho", kPoll3, Concat({EncodePacket(kPoll3), kPollReply}), true, false, {0xED, 0x34, 0x12}},
    {"OtherTrafficFirst", {0x10}, Concat({EncodePacket({0xF7, 0x05}), kAliveReply}), true, false, {0xEF}},
    {"WrongOpcode", {0x10}, EncodePacket({0xCF}), false, false, {}},
    {"BadComplement", {0x30}, {0x55, 0xFF, 0x00, 0xCF, 0x30, 0x54, 0xAA, 0x24, 0xDB, 0x47, 0xB8}, false, true, {}},
    {"BadChecksum", {0x30}, {0x55, 0xFF, 0x00, 0xCF, 0x30, 0x54, 0xAB, 0x24, 0xDB, 0x48, 0xB7}, false, true, {}},
    {"BrokenThenGood", {0x30}, Concat({{0x55, 0xFF, 0x00, 0xCF, 0x30, 0x54, 0x00}, kBatteryReply}), true, true,
     {0xCF, 0x54, 0x24}},
    {"ShortReplyLooksUnfinished", {0x30}, EncodePacket({0xCF, 0x54}), false, false, {}},
    {"DatalogSizeWithStatus", {0x52, 0x10, 0x00}, EncodePacket({0xAD, 0x00}), true, false, {0xAD, 0x00}},
    {"DatalogSizeBare", {0x52, 0x10, 0x00}, EncodePacket({0xAD}), true, false, {0xAD}},
    {"UploadNoEntries", {0xA4, 0x00, 0x00, 0x01, 0x00}, EncodePacket({0x5B}), true, false, {0x5B}},
    {"UploadOneEntry", {0xA4, 0x00, 0x00, 0x01, 0x00}, EncodePacket({0x5B, 0xFF, 0x03, 0x00}), true, false,
     {0x5B, 0xFF, 0x03, 0x00}},
};

class Scan : public testing::TestWithParam<TScanCase> {};

TEST_P(Scan, FindsOnlyTheValidReply) {
  const TScanCase& c = GetParam();
  const TReplyScan scan = ScanReply(c.Input, c.Request);
  EXPECT_EQ(scan.Found, c.Found);
  EXPECT_EQ(scan.BadFrame, c.BadFrame);
  if (c.Found) {
    EXPECT_EQ(HexBytes(scan.Body), HexBytes(c.Body));
    EXPECT_EQ(scan.End, c.Input.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, Scan, testing::ValuesIn(ScanCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TBytes FromHex(const std::string& hex) {
  TBytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Found by fuzzing (the input: the request's length, the request, the bytes heard): the reply is
// found in all the bytes, and must be found the same in the bytes that end with it, where a
// candidate before it is still arriving.
TEST(Scan, AReplyFoundIsFoundInEveryRunOfBytesEndingAtIt) {
  const TBytes input =
      FromHex("05a400ff005ba4ff005ba460ff0000ff5da205a400f7005ba4ff005ba45ba4ff005ba460ff0000ff5da2ff5da2");
  const TBytes request(input.begin() + 1, input.begin() + 1 + input[0]);
  const TBytes heard(input.begin() + 1 + input[0], input.end());
  const TReplyScan whole = ScanReply(heard, request);
  ASSERT_TRUE(whole.Found);
  for (size_t end = whole.End; end <= heard.size(); ++end) {
    const TReplyScan prefix = ScanReply(heard.data(), end, request);
    ASSERT_TRUE(prefix.Found) << "in the first " << end << " bytes";
    EXPECT_EQ(prefix.End, whole.End);
    EXPECT_EQ(HexBytes(prefix.Body), HexBytes(whole.Body));
  }
}

TEST(ReplyLength, PerOpcodeAndToggle) {
  EXPECT_EQ(ReplyLengthFor({0x12, 0, 3}).Payload, 2u);
  EXPECT_EQ(ReplyLengthFor({0x1A, 0, 3}).Payload, 2u);
  EXPECT_EQ(ReplyLengthFor({0x4D, 0, 0, 1, 0, 5, 5}).Payload, 1u);
  EXPECT_EQ(ReplyLengthFor({0x20}).Payload, 188u);
  EXPECT_EQ(ReplyLengthFor({0xA4, 0, 0, 10, 0}).Payload, 30u);
  EXPECT_EQ(ReplyLengthFor({0x21, 0x81}).Payload, 0u);
  EXPECT_FALSE(ReplyLengthFor({0xF7, 1}).Answered);
  EXPECT_FALSE(ReplyLengthFor({0x43, 2, 1, 0}).Answered);
  EXPECT_FALSE(ReplyLengthFor({0x03}).Answered);
}

TEST(RequestReader, SkipsNoiseAndDropsBrokenPackets) {
  const TBytes good = EncodePacket({0x14, 0x03, 0x02, 0x34, 0x12});
  TBytes broken = good;
  broken[broken.size() - 2] ^= 0x01;  // checksum pair no longer matches
  broken[broken.size() - 1] ^= 0x01;
  TBytes badPair = good;
  badPair[6] = 0x00;
  const TBytes stream = Concat({{0x10, 0xFE, 0x10, 0xFE, 0xFF, 0x55}, broken, badPair, {0xFF, 0x00}, good});
  TRequestReader reader;
  std::vector<TBytes> requests;
  for (uint8_t b : stream)
    if (auto body = reader.Feed(b)) requests.push_back(*body);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(HexBytes(requests[0]), "14 03 02 34 12");
}

// A packet cut short at a pair, then sent again whole: the second one is read.
TEST(RequestReader, ReadsAPacketThatFollowsACutOne) {
  const TBytes alive = EncodePacket({0x10});
  const TBytes setVar = EncodePacket({0x14, 0x03, 0x02, 0x34, 0x12});
  for (const TBytes& packet : {alive, setVar}) {
    for (size_t cut = 4; cut < packet.size(); ++cut) {
      TRequestReader reader;
      std::vector<TBytes> requests;
      for (uint8_t b : Concat({TBytes(packet.begin(), packet.begin() + cut), packet}))
        if (auto body = reader.Feed(b)) requests.push_back(*body);
      ASSERT_EQ(requests.size(), 1u) << HexBytes(packet) << " cut after " << cut;
    }
  }
}

TEST(RequestReader, ReadsABlockByItsOwnLength) {
  const TBytes block = Concat({{0x4D, 0x01, 0x00, 0x03, 0x00}, {0x10, 0x20, 0x30}, {0x60}});
  TRequestReader reader;
  std::optional<TBytes> read;
  for (uint8_t b : Concat({EncodePacket(block), kAliveRequest}))
    if (auto body = reader.Feed(b)) {
      read = body;
      break;
    }
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, block);
}

TEST(Hex, FormatsForLogs) {
  EXPECT_EQ(HexBytes(kAliveRequest), "55 FF 00 10 EF 10 EF");
  EXPECT_EQ(HexBytes(TBytes{}), "");
  EXPECT_EQ(HexBytes(TBytes{0x0A}), "0A");
}

}  // namespace
