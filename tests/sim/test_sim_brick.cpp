// The simulated tower and RCX on the byte level: answers to the documented requests, repeats,
// downloads with their statuses, the task machine running the documented programs, and every
// fault switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "compiler/rcx_compiler.h"
#include "tower/rcx_frame.h"
#include "sim/sim_brick.h"

using namespace std::chrono_literals;
using RcxFrame::EncodePacket;
using RcxFrame::HexBytes;

namespace {

TBytes Join(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// What the host reads after sending one request: echo first, then the reply body if any.
struct THeard {
  TBytes Echo;
  std::optional<TBytes> Reply;
};

THeard Ask(TSimBrick& brick, const TBytes& body, TSimTime wait = 50ms) {
  const TBytes packet = EncodePacket(body);
  const TBytes in = brick.Exchange(packet, wait);
  THeard heard;
  heard.Echo.assign(in.begin(), in.begin() + std::min(in.size(), packet.size()));
  const RcxFrame::TReplyScan scan = RcxFrame::ScanReply(in, body);
  if (scan.Found) heard.Reply = scan.Body;
  return heard;
}

std::string ReplyHex(const THeard& heard) { return heard.Reply ? HexBytes(*heard.Reply) : "none"; }

struct TRequestCase {
  const char* Name;
  std::function<void(TSimRcx&)> Before;
  TBytes Request;
  const char* Reply;  // reply body in hex, "none" for silence
  std::function<bool(const TSimRcx&)> After;
};

auto Nothing = [](TSimRcx&) {};
auto Fine = [](const TSimRcx&) { return true; };

// clang-format off
const TRequestCase RequestCases[] = {
    {"Alive", Nothing, {0x10}, "EF", Fine},
    {"Battery", Nothing, {0x30}, "CF 54 24", Fine},
    {"PollVariable", [](TSimRcx& r) { r.Variables[3] = 0x1234; }, {0x12, 0x00, 0x03}, "ED 34 12", Fine},
    {"PollNegativeVariable", [](TSimRcx& r) { r.Variables[31] = -2; }, {0x12, 0x00, 31}, "ED FE FF", Fine},
    {"PollSensorScript", [](TSimRcx& r) { r.Sensors[1].Script = [](TSimTime) { return int16_t{77}; }; },
     {0x12, 0x09, 0x01}, "ED 4D 00", Fine},
    {"PollMotorState", [](TSimRcx& r) { r.Outputs[2] = 0x85; }, {0x12, 0x03, 0x02}, "ED 85 00", Fine},
    {"SetVariable", Nothing, {0x14, 0x05, 0x02, 0x34, 0x12}, "EB",
     [](const TSimRcx& r) { return r.Variables[5] == 0x1234; }},
    {"SetVariableFromVariable", [](TSimRcx& r) { r.Variables[1] = 9; }, {0x14, 0x02, 0x00, 0x01, 0x00}, "EB",
     [](const TSimRcx& r) { return r.Variables[2] == 9; }},
    {"DivideByZeroKeepsValue", [](TSimRcx& r) { r.Variables[0] = 40; }, {0x44, 0x00, 0x02, 0x00, 0x00}, "BB",
     [](const TSimRcx& r) { return r.Variables[0] == 40; }},
    {"AbsOfMostNegative", Nothing, {0x74, 0x00, 0x02, 0x00, 0x80}, "8B",
     [](const TSimRcx& r) { return r.Variables[0] == 32767; }},
    {"OnAandC", Nothing, {0x21, 0x85}, "DE",
     [](const TSimRcx& r) { return r.Outputs[0] == 0x87 && r.Outputs[1] == 0x07 && r.Outputs[2] == 0x87; }},
    {"OffB", Nothing, {0x21, 0x42}, "DE", [](const TSimRcx& r) { return r.Outputs[1] == 0x47; }},
    {"ReverseA", Nothing, {0xE1, 0x01}, "1E", [](const TSimRcx& r) { return r.Outputs[0] == 0x0F; }},
    {"PowerFromConstant", Nothing, {0x13, 0x01, 0x02, 0x03}, "EC", [](const TSimRcx& r) { return r.Outputs[0] == 0x03; }},
    {"PowerOutOfRangeIgnored", Nothing, {0x13, 0x01, 0x02, 0x09}, "EC",
     [](const TSimRcx& r) { return r.Outputs[0] == 0x07; }},
    {"SystemSound", Nothing, {0x51, 0x03}, "AE",
     [](const TSimRcx& r) { return r.Sounds.size() == 1 && r.Sounds[0].System == 3; }},
    {"Tone", Nothing, {0x23, 0xB8, 0x01, 0x32}, "DC",
     [](const TSimRcx& r) { return r.Sounds.size() == 1 && r.Sounds[0].Frequency == 440 && r.Sounds[0].Duration == 50; }},
    {"TransmitRange", Nothing, {0x31, 0x01}, "CE", [](const TSimRcx& r) { return r.TransmitRange == 1; }},
    {"TransmitRangeBadIgnored", Nothing, {0x31, 0x02}, "CE", [](const TSimRcx& r) { return r.TransmitRange == 0; }},
    {"PowerDownTime", Nothing, {0xB1, 0x00}, "4E", [](const TSimRcx& r) { return r.PowerDownMinutes == 0; }},
    {"SelectProgram", Nothing, {0x91, 0x02}, "6E", [](const TSimRcx& r) { return r.Program == 2; }},
    {"SensorTypeSetsMode", Nothing, {0x32, 0x00, 0x01}, "CD",
     [](const TSimRcx& r) { return r.Sensors[0].Type == 1 && r.Sensors[0].Mode == 0x20; }},
    {"SensorModeClearsValue", [](TSimRcx& r) { r.Sensors[2].Value = 12; }, {0x42, 0x02, 0x45}, "BD",
     [](const TSimRcx& r) { return r.Sensors[2].Mode == 0x45 && r.Sensors[2].Value == 0; }},
    {"Watch", Nothing, {0x22, 0x0A, 0x1E}, "DD", Fine},
    {"FirmwareVersions", Nothing, {0x15, 0x01, 0x03, 0x05, 0x07, 0x0B}, "EA 00 03 00 01 00 03 00 09", Fine},
    {"FirmwareBadKeySilent", Nothing, {0x15, 0x01, 0x03, 0x05, 0x07, 0x0C}, "none", Fine},
    {"MessageNotAnswered", Nothing, {0xF7, 0x2A}, "none", [](const TSimRcx& r) { return r.Message == 0x2A; }},
    {"ProgramOnlyCodeSilent", Nothing, {0x43, 0x02, 0x0A, 0x00}, "none", Fine},
    {"DatalogSize", Nothing, {0x52, 0x05, 0x00}, "AD 00", Fine},
    {"DatalogTooBig", Nothing, {0x52, 0x00, 0x10}, "AD 01", Fine},
    {"DatalogNextWithoutLog", Nothing, {0x62, 0x00, 0x01}, "9D 01", Fine},
    {"UploadSizeEntryWithoutLog", Nothing, {0xA4, 0x00, 0x00, 0x01, 0x00}, "5B FF 01 00", Fine},
    {"UploadOutsideLog", Nothing, {0xA4, 0x01, 0x00, 0x01, 0x00}, "5B", Fine},
    {"StartDownloadBadIndex", Nothing, {0x25, 0x00, 0x0A, 0x00, 0x02, 0x00}, "DA 02", Fine},
    {"StartSubDownloadBadIndex", Nothing, {0x35, 0x00, 0x08, 0x00, 0x02, 0x00}, "CA 02", Fine},
    {"StartDownloadTooLong", Nothing, {0x25, 0x00, 0x00, 0x00, 0x01, 0x18}, "DA 01", Fine},
    {"BlockWithoutDownload", Nothing, {0x45, 0x00, 0x00, 0x01, 0x00, 0x51, 0x51}, "BA 06", Fine},
    {"ToggledAliveAnsweredByComplement", Nothing, {0x18}, "E7", Fine},
};
// clang-format on

class Request : public testing::TestWithParam<TRequestCase> {};

TEST_P(Request, IsEchoedAndAnswered) {
  const TRequestCase& c = GetParam();
  TSimBrick brick;
  c.Before(brick.Rcx);
  const THeard heard = Ask(brick, c.Request);
  EXPECT_EQ(HexBytes(heard.Echo), HexBytes(EncodePacket(c.Request)));
  EXPECT_EQ(ReplyHex(heard), c.Reply);
  EXPECT_TRUE(c.After(brick.Rcx));
}

INSTANTIATE_TEST_SUITE_P(SimBrick, Request, testing::ValuesIn(RequestCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SimBrick, WorkedExampleBytesOnTheWire) {
  TSimBrick brick;
  const TBytes alive = {0x55, 0xFF, 0x00, 0x10, 0xEF, 0x10, 0xEF};
  EXPECT_EQ(HexBytes(brick.Exchange(alive)), "55 FF 00 10 EF 10 EF 55 FF 00 EF 10 EF 10");
  const TBytes battery = {0x55, 0xFF, 0x00, 0x30, 0xCF, 0x30, 0xCF};
  const TBytes batteryAgain = {0x55, 0xFF, 0x00, 0x38, 0xC7, 0x38, 0xC7};
  EXPECT_EQ(HexBytes(brick.Exchange(battery)), HexBytes(Join({battery, EncodePacket({0xCF, 0x54, 0x24})})));
  EXPECT_EQ(HexBytes(brick.Exchange(batteryAgain)),
            HexBytes(Join({batteryAgain, {0x55, 0xFF, 0x00, 0xC7, 0x38, 0x54, 0xAB, 0x24, 0xDB, 0x3F, 0xC0}})));
}

TEST(SimBrick, HostOnlyPatternsAreEchoedAndIgnored) {
  TSimBrick brick;
  const TBytes wake = {0xFF, 0x10, 0xFE, 0x10, 0xFE};
  EXPECT_EQ(brick.Exchange(wake), wake);
  EXPECT_TRUE(brick.Requests.empty());
  EXPECT_EQ(ReplyHex(Ask(brick, {0x10})), "EF");  // the reader is not thrown off by them
}

TEST(SimBrick, BrokenPacketsGetNoReply) {
  TSimBrick brick;
  TBytes badSum = EncodePacket({0x14, 0x00, 0x02, 0x05, 0x00});
  badSum[badSum.size() - 2] ^= 0x01;
  badSum[badSum.size() - 1] ^= 0x01;
  TBytes badPair = EncodePacket({0x14, 0x00, 0x02, 0x05, 0x00});
  badPair[4] = 0x00;
  for (const TBytes& packet : {badSum, badPair, TBytes{0x14, 0xEB, 0x00, 0xFF}}) {
    EXPECT_EQ(brick.Exchange(packet), packet) << "echo only for " << HexBytes(packet);
  }
  EXPECT_EQ(brick.Rcx.Variables[0], 0);
  EXPECT_TRUE(brick.Requests.empty());
}

TEST(SimBrick, RepeatIsAnsweredAgainWithoutSecondEffect) {
  TSimBrick brick;
  const TBytes add = {0x24, 0x00, 0x02, 0x05, 0x00};
  EXPECT_EQ(ReplyHex(Ask(brick, add)), "DB");
  EXPECT_EQ(ReplyHex(Ask(brick, add)), "DB");
  EXPECT_EQ(brick.Rcx.Variables[0], 5);
  EXPECT_EQ(brick.Repeats, 1);
  EXPECT_EQ(ReplyHex(Ask(brick, {0x2C, 0x00, 0x02, 0x05, 0x00})), "D3");  // toggled: carried out
  EXPECT_EQ(brick.Rcx.Variables[0], 10);
  brick.Rcx.Variables[4] = 7;
  EXPECT_EQ(ReplyHex(Ask(brick, {0x12, 0x00, 0x04})), "ED 07 00");
  brick.Rcx.Variables[4] = 8;
  EXPECT_EQ(ReplyHex(Ask(brick, {0x12, 0x00, 0x04})), "ED 07 00");  // the reply as first sent
}

// A brick cannot see a port close: the next host's first request, if it repeats the last one
// taken, is answered again and not carried out a second time.
TEST(SimBrick, AClosedPortDoesNotClearTheLastOpcode) {
  TSimBrick brick;
  const TBytes add = {0x24, 0x00, 0x02, 0x05, 0x00};
  EXPECT_EQ(ReplyHex(Ask(brick, add)), "DB");
  brick.Receive(TBytes{0x55, 0xFF});  // a request left half sent
  brick.HostLeft();
  EXPECT_EQ(ReplyHex(Ask(brick, add)), "DB");
  EXPECT_EQ(brick.Rcx.Variables[0], 5);
  EXPECT_EQ(brick.Repeats, 1);
  EXPECT_EQ(ReplyHex(Ask(brick, {0x2C, 0x00, 0x02, 0x05, 0x00})), "D3");
  EXPECT_EQ(brick.Rcx.Variables[0], 10);
}

TEST(SimBrick, MessagesAreNeverRepeats) {
  TSimBrick brick;
  Ask(brick, {0xF7, 0x05});
  Ask(brick, {0xF7, 0x06});
  EXPECT_EQ(brick.Rcx.Message, 0x06);
  EXPECT_EQ(brick.Repeats, 0);
  EXPECT_EQ(ReplyHex(Ask(brick, {0x10})), "EF");
  Ask(brick, {0xF7, 0x07});
  EXPECT_EQ(ReplyHex(Ask(brick, {0x10})), "EF");  // a message between two alives breaks the repeat
  EXPECT_EQ(brick.Repeats, 0);
}

TEST(SimBrick, DatalogFillsAndUploads) {
  TSimBrick brick;
  brick.Rcx.Variables[3] = 300;
  EXPECT_EQ(ReplyHex(Ask(brick, {0x52, 0x02, 0x00})), "AD 00");
  EXPECT_EQ(ReplyHex(Ask(brick, {0x62, 0x00, 0x03})), "9D 00");
  EXPECT_EQ(ReplyHex(Ask(brick, {0x6A, 0x0E, 0x00})), "95 00");
  EXPECT_EQ(ReplyHex(Ask(brick, {0x62, 0x00, 0x03})), "9D 01");  // full: dropped
  EXPECT_EQ(ReplyHex(Ask(brick, {0xA4, 0x00, 0x00, 0x03, 0x00})), "5B FF 03 00 03 2C 01 80 00 00");
  EXPECT_EQ(ReplyHex(Ask(brick, {0xAC, 0x02, 0x00, 0x02, 0x00})), "53");  // partly outside
}

// Downloads a task or sub through the protocol in blocks, toggling like a host; the statuses.
std::vector<std::string> Download(TSimBrick& brick, bool sub, int number, const TBytes& code, size_t blockSize = 20) {
  RcxFrame::TToggle toggle;
  std::vector<std::string> statuses;
  const auto len = static_cast<uint16_t>(code.size());
  TBytes start = {uint8_t(sub ? 0x35 : 0x25), 0x00, uint8_t(number), 0x00, uint8_t(len & 0xFF), uint8_t(len >> 8)};
  toggle.Apply(start);
  statuses.push_back(ReplyHex(Ask(brick, start)));
  for (size_t at = 0, block = 1; at < code.size() || code.empty(); at += blockSize, ++block) {
    const size_t k = std::min(blockSize, code.size() - at);
    const uint16_t i = at + k >= code.size() ? 0 : static_cast<uint16_t>(block);
    TBytes data(code.begin() + at, code.begin() + at + k);
    TBytes transfer = Join({{0x45, uint8_t(i & 0xFF), uint8_t(i >> 8), uint8_t(k), 0x00}, data,
                            {RcxFrame::Checksum(data)}});
    toggle.Apply(transfer);
    statuses.push_back(ReplyHex(Ask(brick, transfer)));
    if (i == 0) break;
  }
  return statuses;
}

TEST(SimBrickDownload, WorkedExampleFrames) {
  TSimBrick brick;
  const TBytes start = {0x55, 0xFF, 0x00, 0x25, 0xDA, 0x00, 0xFF, 0x00, 0xFF,
                        0x00, 0xFF, 0x0A, 0xF5, 0x00, 0xFF, 0x2F, 0xD0};
  const TBytes block = {0x55, 0xFF, 0x00, 0x45, 0xBA, 0x00, 0xFF, 0x00, 0xFF, 0x0A, 0xF5, 0x00, 0xFF, 0x51, 0xAE,
                        0x01, 0xFE, 0x21, 0xDE, 0x81, 0x7E, 0x43, 0xBC, 0x02, 0xFD, 0x64, 0x9B, 0x00, 0xFF, 0x21,
                        0xDE, 0x41, 0xBE, 0xFF, 0x00, 0x4D, 0xB2};
  EXPECT_EQ(HexBytes(brick.Exchange(start)),
            HexBytes(Join({start, {0x55, 0xFF, 0x00, 0xDA, 0x25, 0x00, 0xFF, 0xDA, 0x25}})));
  EXPECT_EQ(HexBytes(brick.Exchange(block)),
            HexBytes(Join({block, {0x55, 0xFF, 0x00, 0xBA, 0x45, 0x00, 0xFF, 0xBA, 0x45}})));
  ASSERT_TRUE(brick.Rcx.Task(0, 0));
  EXPECT_EQ(HexBytes(*brick.Rcx.Task(0, 0)), "51 01 21 81 43 02 64 00 21 41");

  // The worked task plays its sound, runs motor A for one second and stops it.
  EXPECT_EQ(ReplyHex(Ask(brick, {0x71, 0x00})), "8E");
  brick.Advance(2s);
  ASSERT_EQ(brick.Rcx.OutputLog.size(), 2u);
  EXPECT_EQ(brick.Rcx.TimesTurnedOn(0), 1);
  const TSimTime onFor = brick.Rcx.OutputLog[1].At - brick.Rcx.OutputLog[0].At;
  EXPECT_GE(onFor, 1000ms);
  EXPECT_LE(onFor, 1010ms);
  EXPECT_EQ(brick.Rcx.Sounds.size(), 1u);
}

TEST(SimBrickDownload, BlocksInOrderWithStatuses) {
  TSimBrick brick;
  TBytes code(45);
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(0x14 + (i % 5 ? 1 : 0));
  EXPECT_EQ(Download(brick, false, 3, code), (std::vector<std::string>{"DA 00", "BA 00", "B2 00", "BA 00"}));
  EXPECT_EQ(*brick.Rcx.Task(0, 3), code);
  EXPECT_EQ(Download(brick, true, 1, {0x51, 0x03}), (std::vector<std::string>{"CA 00", "BA 00"}));
  EXPECT_EQ(HexBytes(*brick.Rcx.Sub(0, 1)), "51 03 F6");  // the return the firmware appends
  EXPECT_EQ(brick.Rcx.MemoryUsed(), 45u + 3u);
  EXPECT_EQ(brick.Rcx.DownloadLengthMismatches, 0);
}

TEST(SimBrickDownload, BadBlocksAndRepeats) {
  TSimBrick brick;
  EXPECT_EQ(ReplyHex(Ask(brick, {0x25, 0x00, 0x01, 0x00, 0x04, 0x00})), "DA 00");
  EXPECT_EQ(ReplyHex(Ask(brick, {0x45, 0x02, 0x00, 0x02, 0x00, 0x51, 0x01, 0x52})), "none");  // out of order
  EXPECT_EQ(ReplyHex(Ask(brick, {0x4D, 0x01, 0x00, 0x02, 0x00, 0x51, 0x01, 0x00})), "B2 03");  // bad checksum
  const TBytes first = {0x45, 0x01, 0x00, 0x02, 0x00, 0x51, 0x01, 0x52};
  EXPECT_EQ(ReplyHex(Ask(brick, first)), "BA 00");
  EXPECT_EQ(ReplyHex(Ask(brick, first)), "BA 00");  // reply lost, resent: not stored twice
  EXPECT_EQ(ReplyHex(Ask(brick, {0x4D, 0x00, 0x00, 0x02, 0x00, 0x51, 0x02, 0x00})), "B2 00");  // block 0 unchecked
  EXPECT_EQ(HexBytes(*brick.Rcx.Task(0, 1)), "51 01 51 02");
  EXPECT_EQ(ReplyHex(Ask(brick, {0x45, 0x00, 0x00, 0x01, 0x00, 0x51, 0x51})), "BA 06");  // finished
}

TEST(SimBrickDownload, MemoryLimitCountsEverySlotAndReplacement) {
  TSimBrick brick;
  brick.Rcx.MemoryLimit = 100;
  EXPECT_EQ(Download(brick, false, 0, TBytes(60, 0x10))[0], "DA 00");
  EXPECT_EQ(Download(brick, false, 0, TBytes(90, 0x10))[0], "DA 00");  // replaces the 60 bytes
  Ask(brick, {0x91, 0x01});
  EXPECT_EQ(Download(brick, false, 0, TBytes(20, 0x10))[0], "DA 01");  // slot 0 still holds 90
  EXPECT_EQ(Download(brick, false, 0, TBytes(10, 0x10))[0], "DA 00");
  EXPECT_EQ(brick.Rcx.MemoryUsed(), 100u);
}

// The task machine, on the documented example programs and compiled loops.
struct TProgramCase {
  const char* Name;
  TBytes Code;
  int16_t Var0;
  std::vector<int> Sounds;  // system sounds in the order played
};

// clang-format off
const TProgramCase ProgramCases[] = {
    {"LoopPlaysSoundThreeTimes", {0x82, 0x02, 0x03, 0x37, 0x05, 0x51, 0x01, 0x27, 0x85}, 0, {1, 1, 1}},
    {"IfTakesThen", {0x95, 0x42, 0x00, 0x0A, 0x00, 0x00, 0x07, 0x00, 0x51, 0x01, 0x72, 0x04, 0x00, 0x51, 0x02}, 11, {1}},
    {"IfTakesElse", {0x95, 0x42, 0x00, 0x0A, 0x00, 0x00, 0x07, 0x00, 0x51, 0x01, 0x72, 0x04, 0x00, 0x51, 0x02}, 10, {2}},
    {"LoopCountFromVariable", {0x82, 0x00, 0x00, 0x37, 0x05, 0x51, 0x01, 0x27, 0x85, 0x51, 0x04}, 2, {1, 1, 4}},
    {"LoopCountZeroSkipsBody", {0x82, 0x00, 0x00, 0x37, 0x05, 0x51, 0x01, 0x27, 0x85, 0x51, 0x04}, 0, {4}},
    {"UnknownCodeStopsTask", {0x51, 0x01, 0x03, 0x51, 0x02}, 0, {1}},
    {"ReturnEndsTask", {0x51, 0x01, 0xF6, 0x51, 0x02}, 0, {1}},
};
// clang-format on

class Program : public testing::TestWithParam<TProgramCase> {};

TEST_P(Program, PlaysItsSounds) {
  const TProgramCase& c = GetParam();
  TSimBrick brick;
  ASSERT_EQ(Download(brick, false, 0, c.Code).back(), "BA 00");
  brick.Rcx.Variables[0] = c.Var0;
  Ask(brick, {0x71, 0x00});
  brick.Advance(1s);
  EXPECT_FALSE(brick.Rcx.AnyTaskRunning());
  std::vector<int> played;
  for (const TSimSound& s : brick.Rcx.Sounds) played.push_back(s.System);
  EXPECT_EQ(played, c.Sounds);
}

INSTANTIATE_TEST_SUITE_P(SimBrick, Program, testing::ValuesIn(ProgramCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SimBrickTasks, CompiledLoopTurnsTheMotorOnEachTime) {
  TRcxCompiler compiler;
  compiler.Begin(TBlockKind::Task, 0);
  compiler.Loop(2, 4);
  compiler.Instruction({0x21, 0x81});              // On(A)
  compiler.Instruction({0x43, 0x02, 0x0A, 0x00});  // Wait(CON, 10)
  compiler.Instruction({0x21, 0x41});              // Off(A)
  compiler.Instruction({0x43, 0x02, 0x0A, 0x00});
  compiler.Endloop();
  const TCompiledBlock block = compiler.Finish();
  ASSERT_EQ(block.Refusal, "");
  TSimBrick brick;
  ASSERT_EQ(Download(brick, false, 0, block.Code).back(), "BA 00");
  Ask(brick, {0x71, 0x00});
  brick.Advance(500ms);
  EXPECT_EQ(brick.Rcx.TimesTurnedOn(0), 3);  // 200 ms per round: the fourth has not come yet
  brick.Advance(1s);
  EXPECT_EQ(brick.Rcx.TimesTurnedOn(0), 4);
  EXPECT_EQ(brick.Rcx.TimesTurnedOn(1), 0);
  EXPECT_FALSE(brick.Rcx.AnyTaskRunning());
}

TEST(SimBrickTasks, WhileWaitsForAChangingSensor) {
  // While(SENVAL 0 < 50) {} then sound 1; the constant is swapped to the front: test 50 <= v.
  const TBytes code = {0x95, 0x02, 0x09, 0x32, 0x00, 0x00, 0x05, 0x00, 0x72, 0x89, 0x00, 0x51, 0x01};
  TSimBrick brick;
  Download(brick, false, 0, code);
  const TSimTime from = brick.Now();
  brick.Rcx.Sensors[0].Script = [from](TSimTime t) { return int16_t(t - from < 500ms ? 10 : 80); };
  Ask(brick, {0x71, 0x00});
  brick.Advance(400ms);
  EXPECT_TRUE(brick.Rcx.Sounds.empty());
  brick.Advance(200ms);
  ASSERT_EQ(brick.Rcx.Sounds.size(), 1u);
  EXPECT_GE(brick.Rcx.Sounds[0].At - from, 500ms);
}

// Sounds queue and play one after another; a full queue drops a sound, whether a request or a
// task plays it, and the task goes on without waiting.
int SoundsHeard(const TSimRcx& rcx) {
  const auto heard = [](const TSimSound& s) { return s.Heard; };
  return static_cast<int>(std::count_if(rcx.Sounds.begin(), rcx.Sounds.end(), heard));
}

TEST(SimBrickTasks, SoundsQueueAndPlayInTurn) {
  TSimBrick brick;
  Ask(brick, {0x23, 0xB8, 0x01, 250});  // 440 Hz for 2.5 s
  Ask(brick, {0x2B, 0x94, 0x02, 30});
  Ask(brick, {0x51, 0x01});             // beep, 0.1 s
  ASSERT_EQ(brick.Rcx.Sounds.size(), 3u);
  EXPECT_EQ(brick.Rcx.Sounds[1].At - brick.Rcx.Sounds[0].At, 2500ms);
  EXPECT_EQ(brick.Rcx.Sounds[2].At - brick.Rcx.Sounds[1].At, 300ms);
  for (int i = 0; i < 10; ++i) Ask(brick, {uint8_t(i % 2 ? 0x51 : 0x59), 0x01});
  EXPECT_EQ(brick.Rcx.Sounds.size(), 13u);
  EXPECT_EQ(SoundsHeard(brick.Rcx), TSimRcx::kSoundQueue);
  EXPECT_FALSE(brick.Rcx.Sounds.back().Heard);
  brick.Advance(4s);
  const TBytes beeps = {0x51, 0x01, 0x51, 0x01, 0x51, 0x01, 0x51, 0x01, 0x51, 0x01,
                        0x51, 0x01, 0x51, 0x01, 0x51, 0x01, 0x51, 0x01, 0x51, 0x01};
  Download(brick, false, 1, beeps);
  Ask(brick, {0x71, 0x01});
  EXPECT_FALSE(brick.Rcx.AnyTaskRunning());
  EXPECT_EQ(brick.Rcx.Sounds.size(), 23u);
  EXPECT_EQ(SoundsHeard(brick.Rcx), 2 * TSimRcx::kSoundQueue);
  brick.Rcx.PressOnOff();  // switched off: what still waits is never heard
  EXPECT_EQ(SoundsHeard(brick.Rcx), TSimRcx::kSoundQueue + 1);
}

TEST(SimBrickTasks, GosubAndStops) {
  TSimBrick brick;
  Download(brick, true, 0, {0x51, 0x03});
  Download(brick, true, 1, {0x17, 0x00});  // a sub calling a sub
  Download(brick, false, 0, {0x17, 0x00, 0x17, 0x05, 0x51, 0x01});
  Download(brick, false, 1, {0x17, 0x01, 0x51, 0x02});
  Ask(brick, {0x71, 0x00});
  brick.Advance(100ms);
  ASSERT_EQ(brick.Rcx.Sounds.size(), 2u);  // sub 0, the missing sub 5 ignored, then the task
  EXPECT_EQ(brick.Rcx.Sounds[0].System, 3);
  EXPECT_EQ(brick.Rcx.Sounds[1].System, 1);
  Ask(brick, {0x79, 0x01});  // toggled: a plain 71 again would be taken for a repeat
  brick.Advance(100ms);
  EXPECT_EQ(brick.Rcx.Sounds.size(), 3u);  // the inner return stopped everything: no sound 2
  EXPECT_FALSE(brick.Rcx.AnyTaskRunning());

  Download(brick, false, 2, {0x43, 0x02, 0x64, 0x00});
  Ask(brick, {0x71, 0x02});
  brick.Advance(100ms);
  EXPECT_TRUE(brick.Rcx.TaskRunning(2));
  Ask(brick, {0x91, 0x01});  // selecting a program stops execution
  EXPECT_FALSE(brick.Rcx.AnyTaskRunning());
}

TEST(SimBrickTasks, ProgramMessageReachesTheHost) {
  TSimBrick brick;
  Download(brick, false, 0, {0xB2, 0x02, 0x2A});
  const std::string heard = HexBytes(brick.Exchange(EncodePacket({0x71, 0x00}), 10ms));
  EXPECT_TRUE(heard.ends_with("8E 71 8E 71 55 FF 00 F7 08 2A D5 21 DE")) << heard;
  EXPECT_EQ(brick.Rcx.SentMessages, std::vector<uint8_t>{0x2A});
}

// Fault switches: what the host reads for one Alive.
struct TFaultCase {
  const char* Name;
  std::function<void(TSimFaults&)> Set;
  bool Echo;         // an exact echo comes back
  bool AnyEcho;      // bytes come back in the echo's place
  const char* Reply;
};

const TFaultCase FaultCases[] = {
    {"None", [](TSimFaults&) {}, true, true, "EF"},
    {"NoTower", [](TSimFaults& f) { f.NoTower = true; }, false, false, "none"},
    {"NoEcho", [](TSimFaults& f) { f.NoEcho = true; }, false, true, "EF"},
    {"GarbledEcho", [](TSimFaults& f) { f.GarbledEcho = true; }, false, true, "EF"},
    {"DroppedReply", [](TSimFaults& f) { f.DropReplies = 1; }, true, true, "none"},
    {"LateReply", [](TSimFaults& f) { f.ReplyDelay = 400ms; }, true, true, "none"},
    {"TowerGoneMidSend", [](TSimFaults& f) { f.GoneAfterBytes = 4; }, false, true, "none"},
};

class Fault : public testing::TestWithParam<TFaultCase> {};

TEST_P(Fault, ShowsOnTheWire) {
  const TFaultCase& c = GetParam();
  TSimBrick brick;
  c.Set(brick.Faults);
  const TBytes alive = EncodePacket({0x10});
  const TBytes heard = brick.Exchange(alive, 250ms);
  const TBytes echo(heard.begin(), heard.begin() + std::min(heard.size(), alive.size()));
  EXPECT_EQ(echo == alive, c.Echo);
  EXPECT_EQ(!heard.empty(), c.AnyEcho);
  const RcxFrame::TReplyScan scan = RcxFrame::ScanReply(heard, {0x10});
  EXPECT_EQ(scan.Found ? HexBytes(scan.Body) : "none", c.Reply);
}

INSTANTIATE_TEST_SUITE_P(SimBrick, Fault, testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SimBrickFaults, LateReplyArrivesAfterItsDelay) {
  TSimBrick brick;
  brick.Faults.ReplyDelay = 400ms;
  EXPECT_EQ(brick.Exchange(EncodePacket({0x10}), 399ms).size(), 7u);
  brick.Advance(1ms);
  EXPECT_EQ(HexBytes(brick.TakeOutput()), "55 FF 00 EF 10 EF 10");
}

TEST(SimBrickFaults, DroppedReplyRecoveredByTheIdenticalRetry) {
  TSimBrick brick;
  brick.Faults.DropReplies = 1;
  const TBytes add = {0x24, 0x00, 0x02, 0x05, 0x00};
  EXPECT_EQ(ReplyHex(Ask(brick, add)), "none");
  EXPECT_EQ(ReplyHex(Ask(brick, add)), "DB");
  EXPECT_EQ(brick.Rcx.Variables[0], 5);
}

TEST(SimBrickFaults, RefusedDownloadAndGoneTower) {
  TSimBrick brick;
  brick.Faults.RefuseDownload = true;
  EXPECT_EQ(Download(brick, false, 0, {0x51, 0x01})[0], "DA 01");
  brick.Faults.RefuseDownload = false;
  EXPECT_EQ(Download(brick, false, 0, {0x51, 0x01})[0], "DA 00");
  brick.Faults.GoneAfterBytes = 10;
  const TBytes heard = brick.Exchange(EncodePacket({0x12, 0x00, 0x03}));
  EXPECT_EQ(heard.size(), 10u);  // ten bytes echoed, then silence for good
  EXPECT_TRUE(brick.Exchange(EncodePacket({0x10})).empty());
}

TEST(SimBrickPacing, BytesTakeTheirWireTime) {
  TSimBrick brick;
  brick.Pacing = true;
  brick.Receive(EncodePacket({0x10}));
  brick.Advance(TSimBrick::kByteTime * 13);
  EXPECT_EQ(brick.TakeOutput().size(), 13u);  // 7 echo bytes and 6 of the reply
  brick.Advance(TSimBrick::kByteTime);
  EXPECT_EQ(brick.TakeOutput().size(), 1u);
  EXPECT_FALSE(brick.OutputWaiting());
  EXPECT_EQ(brick.WireTime(), TSimBrick::kByteTime * 14);
}

// The wire keeps its own time: at ten times the brick's speed a byte still takes its 4.58 ms of
// the wire's, and while the brick's clock is held and it hears nothing, the echo still comes.
TEST(SimBrickPacing, TheWireRunsOnItsOwnTime) {
  TSimBrick brick;
  brick.Pacing = true;
  brick.Receive(EncodePacket({0x10}));
  brick.AdvanceTo(TSimBrick::kByteTime * 130, TSimBrick::kByteTime * 13);
  EXPECT_EQ(brick.TakeOutput().size(), 13u);
  brick.Asleep = true;
  const TSimTime held = brick.Now();
  brick.AdvanceTo(held, TSimBrick::kByteTime * 14);
  EXPECT_EQ(brick.TakeOutput().size(), 1u);
  brick.Receive(EncodePacket({0x18}));
  brick.AdvanceTo(held, TSimBrick::kByteTime * 40);
  EXPECT_EQ(brick.TakeOutput(), EncodePacket({0x18}));  // the echo, and no reply
  EXPECT_EQ(brick.Requests.size(), 1u);
  brick.Asleep = false;
  brick.Receive(EncodePacket({0x18}));
  brick.AdvanceTo(held, TSimBrick::kByteTime * 60);
  EXPECT_EQ(brick.TakeOutput(), Join({EncodePacket({0x18}), EncodePacket({0xE7})}));
}

// The IR link carries one side at a time: a host byte that starts while the brick's reply is
// still on the air is counted; one that waits for the reply's end is not.
TEST(SimBrickPacing, HostTalkingOverTheReplyIsCounted) {
  TSimBrick brick;
  brick.Pacing = true;
  brick.Receive(EncodePacket({0x10}));
  brick.Advance(TSimBrick::kByteTime * 10);  // echo done, reply under way
  brick.Receive(TBytes{0xFF});
  EXPECT_EQ(brick.Collisions, 1);
  brick.Advance(TSimBrick::kByteTime * 10);
  brick.Receive(TBytes{0xFF});
  EXPECT_EQ(brick.Collisions, 1);
}

}  // namespace
