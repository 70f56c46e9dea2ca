// The firmware download's pure parts: reading S-records into an image, the image's checksum, the
// frames of each step as constant bytes, and the simulated brick's ROM answering them.
#include <gtest/gtest.h>

#include <string>

#include "driver/firmware_download.h"
#include "link/srecord.h"
#include "sim/sim_rcx.h"
#include "sim/synthetic_firmware.h"

namespace {

// Type 1 is the S-record with a 16-bit address, which is enough for the addresses used here; the
// record brings its own line end, so calls can simply be concatenated.
std::string Line(uint32_t address, std::vector<uint8_t> data) {
  return SRecordLine(1, address, data.data(), data.size());
}

// An image of n bytes of 0xFF from 0x8000, as S-records.
std::string FilledImage(size_t n) { return SRecordsOf(std::vector<uint8_t>(n, 0xFF)); }

// The end record of each address size.
std::string End(int type = 9) { return SRecordLine(type, 0x8000, nullptr, 0); }

struct TSRecordCase {
  const char* Name;
  std::string Text;
  bool Ok;
  // Lines count from 1, header record included; 0 means that no single line is to blame, as with a
  // missing end record or no data.
  int Line;                    // of the refusal
  std::string Error;           // part of its text
  std::vector<uint8_t> Data = {};  // the image when read (unchecked when empty)
  size_t Size = 0;             // its size
  // The sum keeps 16 bits: 0x4C00 bytes of 0xFF add up to 0x4BB400, so the row for data beyond
  // 0xCC00 expects 0xB400.
  uint16_t Checksum = 0;
};

std::vector<TSRecordCase> SRecordCases() {
  const std::string body = SRecordLine(0, 0, reinterpret_cast<const uint8_t*>("hdr"), 3) + Line(0x8000, {1, 2, 3}) +
                           Line(0x8003, {4, 5});
  const std::string good = body + End();
  std::string badSum = good;
  // Flipping the lowest bit of this character leaves a hex digit, so the record still parses and
  // has its full length; only the checksum test can refuse it.
  badSum[badSum.find("S1", 0) + 14] ^= 1;  // a data digit of line 2
  std::string lower = good;
  // This also turns the S of each record into s, so the reader has to accept both.
  for (char& c : lower) c = static_cast<char>(std::tolower(c));
  std::string crlf;
  for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string shortened = Line(0x8000, {1, 2}) + Line(0x8002, {3, 4, 5});
  shortened.erase(shortened.size() - 5, 2);  // line 2 loses a data byte; its count still says three
  return {
      {"good records", good, true, 0, "", {1, 2, 3, 4, 5}, 5, 15},
      {"lower-case digits", lower, true, 0, "", {1, 2, 3, 4, 5}, 5, 15},
      {"CR LF line ends", crlf, true, 0, "", {1, 2, 3, 4, 5}, 5, 15},
      {"a bad checksum", badSum, false, 2, "checksum"},
      {"a bad length", shortened, false, 2, "length"},
      {"ended by S7", body + End(7), true, 0, "", {1, 2, 3, 4, 5}, 5, 15},
      {"ended by S8", body + End(8), true, 0, "", {1, 2, 3, 4, 5}, 5, 15},
      {"cut off after a data line", body, false, 0, "no end record (S7, S8 or S9)"},
      {"cut off after a data line, blank lines after it", body + "\n\r\n", false, 0, "no end record"},
      {"a gap is filled with zeros",
       Line(0x8000, {7, 7}) + Line(0x8005, {9}) + End(),
       true,
       0,
       "",
       {7, 7, 0, 0, 0, 9},
       6,
       23},
      // 0xCC00 - 0x8000 = 0x4C00 bytes are summed; the four beyond go to the brick but are not summed.
      {"data beyond 0xCC00", FilledImage(0x4C04), true, 0, "", {}, 0x4C04, 0xB400},
      {"data below 0x8000", Line(0x7FFF, {1, 2}), false, 1, "outside"},
      {"an image not starting at 0x8000", Line(0x8100, {1}), false, 1, "start at 0x8000"},
      {"overlapping records", Line(0x8000, {1, 2, 3}) + Line(0x8002, {4}), false, 2, "already filled"},
      {"a line that is no record", Line(0x8000, {1}) + "hello\n", false, 2, "not an S-record"},
      {"no data at all", SRecordLine(9, 0x8000, nullptr, 0), false, 0, "no data"},
  };
}

class SRecordReading : public testing::TestWithParam<TSRecordCase> {};

TEST_P(SRecordReading, ReadsOrNamesTheBadLine) {
  const TSRecordCase& c = GetParam();
  const TSRecordResult read = ReadSRecords(c.Text);
  // A wrong verdict stops the case here, because the checks below read either the refusal or the
  // image, depending on it.
  ASSERT_EQ(read.Ok, c.Ok) << read.Error;
  if (!c.Ok) {
    EXPECT_EQ(read.Line, c.Line);
    EXPECT_NE(read.Error.find(c.Error), std::string::npos) << read.Error;
    return;
  }
  EXPECT_EQ(read.Image.Start, 0x8000u);
  EXPECT_EQ(read.Image.Data.size(), c.Size);
  // The image of 0x4C04 bytes is not spelled out in its row; its size and checksum stand for it.
  if (!c.Data.empty()) {
    EXPECT_EQ(read.Image.Data, c.Data);
  }
  EXPECT_EQ(read.Image.Checksum(), c.Checksum);
}

INSTANTIATE_TEST_SUITE_P(Table, SRecordReading, testing::ValuesIn(SRecordCases()),
                         [](const testing::TestParamInfo<TSRecordCase>& info) {
                           // GoogleTest wants names of letters, digits and underscores, and no two
                           // alike, so row names must still differ after the replacement: "CR LF
                           // line ends" becomes CR_LF_line_ends.
                           std::string name;
                           for (const char* p = info.param.Name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Body is the message before framing. Packet is what goes on the line: 55 FF 00, each body byte
// followed by its complement, then the low byte of the body's sum and its complement. For the
// versions request 15+01+03+05+07+0B gives 30 CF.
struct TFrameCase {
  const char* Name;
  TBytes Body;
  const char* Packet;
};

TEST(FirmwareFrames, EachStepAsConstantBytes) {
  const uint8_t data[] = {0x01, 0x02, 0x03};
  const uint8_t last[] = {0x10, 0x20};
  TBytes toggled = FirmwareFrames::TransferBlock(0, last, 2);
  // The toggle bit changes the opcode only, so the block's own sum stays 30 (10+20), while the
  // packet sum, formed later by EncodePacket, takes in the 4D and becomes AF.
  toggled[0] ^= RcxFrame::kToggleBit;  // the next block goes as 4D
  const TFrameCase cases[] = {
      {"versions", FirmwareFrames::GetVersions(), "55 FF 00 15 EA 01 FE 03 FC 05 FA 07 F8 0B F4 30 CF"},
      {"delete firmware", FirmwareFrames::DeleteFirmware(), "55 FF 00 65 9A 01 FE 03 FC 05 FA 07 F8 0B F4 80 7F"},
      {"start download at 0x8000, sum 0x1234", FirmwareFrames::StartDownload(0x8000, 0x1234),
       "55 FF 00 75 8A 00 FF 80 7F 34 CB 12 ED 00 FF 3B C4"},
      {"block 1 of three bytes", FirmwareFrames::TransferBlock(1, data, 3),
       "55 FF 00 45 BA 01 FE 00 FF 03 FC 00 FF 01 FE 02 FD 03 FC 06 F9 55 AA"},
      {"last block, number 0, toggled", toggled,
       "55 FF 00 4D B2 00 FF 00 FF 02 FD 00 FF 10 EF 20 DF 30 CF AF 50"},
      {"unlock", FirmwareFrames::Unlock(), "55 FF 00 A5 5A 4C B3 45 BA 47 B8 4F B0 AE 51 7A 85"},
  };
  for (const TFrameCase& c : cases)
    EXPECT_EQ(RcxFrame::HexBytes(RcxFrame::EncodePacket(c.Body)), c.Packet) << c.Name;
}

TEST(FirmwareFrames, RepliesAndBlocks) {
  EXPECT_EQ(RcxFrame::ReplyLengthFor(FirmwareFrames::DeleteFirmware()).Payload, 0u);
  EXPECT_EQ(RcxFrame::ReplyLengthFor(FirmwareFrames::StartDownload(0x8000, 0)).Payload, 1u);
  EXPECT_EQ(RcxFrame::ReplyLengthFor(FirmwareFrames::Unlock()).Payload, 25u);
  EXPECT_EQ(RcxFrame::ReplyLengthFor(FirmwareFrames::GetVersions()).Payload, 8u);
  // Four two-byte numbers: ROM 3 and 1, then firmware 3 and 0x1C, which is 28. Zeros in the
  // firmware half mean none is loaded, and a reply of four bytes is refused.
  const std::optional<TRcxVersions> versions = FirmwareFrames::ParseVersions({0, 3, 0, 1, 0, 3, 0, 0x1C});
  ASSERT_TRUE(versions);
  EXPECT_EQ(versions->Text(), "ROM 3.1, firmware 3.28");
  EXPECT_TRUE(versions->HasFirmware());
  EXPECT_FALSE(FirmwareFrames::ParseVersions({0, 3, 0, 1, 0, 0, 0, 0})->HasFirmware());
  EXPECT_FALSE(FirmwareFrames::ParseVersions({0, 3, 0, 1}));
  // Blocks hold 200 bytes and the count rounds up: 16384 / 200 is 81.92, so 82. An exact multiple
  // such as 400 gets no empty extra block.
  EXPECT_EQ(FirmwareFrames::BlockCount(16384), 82);
  EXPECT_EQ(FirmwareFrames::BlockCount(400), 2);
  EXPECT_EQ(FirmwareFrames::BlockCount(401), 3);
}

// The ROM of a brick without firmware, request by request.
class SimulatedRom : public testing::Test {
 protected:
  // A new TSimRcx comes with firmware, so it has to be taken out before each test.
  void SetUp() override { Rcx.RemoveFirmware(); }
  // No value means the brick stayed silent; an empty TBytes is an answer without payload. The
  // tests rely on this difference.
  std::optional<TBytes> Ask(const TBytes& body) { return Rcx.Execute(body); }
  void Start(const std::vector<uint8_t>& image) {
    // Announcing the image's own checksum lets the last block pass the brick's comparison. A
    // failed assertion here leaves only this helper, not the calling test.
    TFirmwareImage held{0x8000, image};
    ASSERT_EQ(Ask(FirmwareFrames::StartDownload(0x8000, held.Checksum())), TBytes{0});
  }
  TSimRcx Rcx;
};

TEST_F(SimulatedRom, AnswersAliveAndVersionsButNoProgramDownload) {
  EXPECT_EQ(Ask({0x10}), TBytes{});
  EXPECT_EQ(Ask(FirmwareFrames::GetVersions()), (TBytes{0, 3, 0, 1, 0, 0, 0, 0}));
  EXPECT_FALSE(Ask({0x25, 0, 0, 0, 10, 0}));  // start task download
  EXPECT_FALSE(Ask({0x51, 1}));               // play sound
  EXPECT_FALSE(Ask({0x30}));                  // battery: a firmware request
  EXPECT_EQ(Ask(FirmwareFrames::DeleteFirmware()), TBytes{});
}

TEST_F(SimulatedRom, TakesAnImageAndReportsItsVersion) {
  const std::vector<uint8_t> image = SyntheticFirmware(450, 3, 28);
  Start(image);
  // The brick stays silent to a block it does not expect, and the download goes on with block 1.
  EXPECT_EQ(Ask(FirmwareFrames::TransferBlock(2, image.data(), 200)), std::nullopt);  // out of order
  EXPECT_EQ(Ask(FirmwareFrames::TransferBlock(1, image.data(), 200)), TBytes{0});
  TBytes damaged = FirmwareFrames::TransferBlock(2, image.data() + 200, 200);
  // The body ends with the block's own sum. Spoiling it gives reply 3, and the same block can then
  // be sent again.
  damaged.back() ^= 0xFF;
  EXPECT_EQ(Ask(damaged), TBytes{3});
  EXPECT_EQ(Ask(FirmwareFrames::TransferBlock(2, image.data() + 200, 200)), TBytes{0});
  // Number 0 marks the last block, here the 50 bytes left after two blocks of 200.
  EXPECT_EQ(Ask(FirmwareFrames::TransferBlock(0, image.data() + 400, 50)), TBytes{0});
  const std::optional<TBytes> unlocked = Ask(FirmwareFrames::Unlock());
  ASSERT_TRUE(unlocked);
  EXPECT_EQ(unlocked->size(), 25u);
  EXPECT_TRUE(Rcx.FirmwareInstalled);
  EXPECT_EQ(Ask(FirmwareFrames::GetVersions()), (TBytes{0, 3, 0, 1, 0, 3, 0, 28}));
  EXPECT_EQ(Ask({0x25, 0, 0, 0, 10, 0}), TBytes{0});  // programs are taken again
}

TEST_F(SimulatedRom, RefusesAWrongImageChecksumAndAnImageWithoutUnlockText) {
  const std::vector<uint8_t> image = SyntheticFirmware(100);
  // The start is accepted with any sum, since the brick has no data to compare yet; the mismatch
  // shows as reply 4 to the last block, and the unlock then goes unanswered.
  EXPECT_EQ(Ask(FirmwareFrames::StartDownload(0x8000, 0x1111)), TBytes{0});
  EXPECT_EQ(Ask(FirmwareFrames::TransferBlock(0, image.data(), image.size())), TBytes{4});
  EXPECT_FALSE(Ask(FirmwareFrames::Unlock()));

  // Without the unlock text the blocks and checksum are still accepted; only the unlock gets no
  // answer, and the firmware does not count as installed.
  const std::vector<uint8_t> plain = SyntheticFirmware(100, 3, 28, false);
  Start(plain);
  EXPECT_EQ(Ask(FirmwareFrames::TransferBlock(0, plain.data(), plain.size())), TBytes{0});
  EXPECT_FALSE(Ask(FirmwareFrames::Unlock()));
  EXPECT_FALSE(Rcx.FirmwareInstalled);
}

TEST(SimulatedBrickWithFirmware, DeleteFirmwareLeavesOnlyTheRom) {
  TSimRcx rcx;
  // Silence becomes an empty reply here, so a missing battery answer fails the size check instead
  // of reading an empty optional.
  EXPECT_EQ(rcx.Execute({0x30}).value_or(TBytes{}).size(), 2u);
  EXPECT_EQ(rcx.Execute(FirmwareFrames::DeleteFirmware()), TBytes{});
  EXPECT_FALSE(rcx.FirmwareInstalled);
  EXPECT_FALSE(rcx.Execute({0x30}));
}

}  // namespace
