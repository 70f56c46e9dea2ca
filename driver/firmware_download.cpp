/*
 * Replaces the brick's firmware over the tower link. Run greets the brick, asks its versions,
 * deletes the old firmware, opens a download, sends the image block by block, unlocks it and asks
 * the versions again; an exchange that must succeed ends the run when it fails. FirmwareFrames
 * builds the request bodies, and the link carries them and repeats lost ones. The steps share
 * Outcome, which a failing step fills before it returns false, so callers just hand it back. The
 * order matters: nothing is deleted until the brick has answered once.
 */
#include "driver/firmware_download.h"

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kAlive = 0x10;
// Status values in the first payload byte of a block's reply; SendBlock picks its message by them.
constexpr uint8_t kBlockChecksumWrong = 3, kImageChecksumWrong = 4, kNoDownload = 6;

uint8_t Low(unsigned value) { return static_cast<uint8_t>(value & 0xFF); }
uint8_t High(unsigned value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }

// The key is taken as a reference to an array of five, so one of another length does not compile.
TBytes WithKey(uint8_t opcode, const uint8_t (&key)[5]) {
  TBytes body{opcode};
  body.insert(body.end(), std::begin(key), std::end(key));
  return body;
}

// Begins with a space because it is appended to a finished sentence.
const QString kMendAndRetry = QStringLiteral(
    " Keep the RCX switched on, close in front of the tower and out of bright light, with good batteries, "
    "and download the firmware again: until a download completes, the RCX has no firmware.");

// Time on the wire for one full block and its reply: the estimate before any block was timed.
std::chrono::milliseconds BlockWireTime() {
  // A block's body is the opcode, two bytes each of number and size, the data and a checksum byte;
  // the reply is counted as two bytes.
  return WireTime(RcxFrame::PacketSize(1 + 4 + FirmwareFrames::kBlockData + 1) + RcxFrame::PacketSize(2));
}

}  // namespace

QString TRcxVersions::Text() const {
  return QStringLiteral("ROM %1.%2, firmware %3.%4").arg(RomMajor).arg(RomMinor).arg(FirmwareMajor).arg(FirmwareMinor);
}

namespace FirmwareFrames {

TBytes GetVersions() { return WithKey(kGetVersions, kKey); }
TBytes DeleteFirmware() { return WithKey(kDeleteFirmware, kKey); }
TBytes Unlock() { return WithKey(kUnlock, kUnlockKey); }

// Both numbers go low byte first: address 0x1234 is sent as 34 12.
TBytes StartDownload(uint16_t address, uint16_t checksum) {
  return {kStartDownload, Low(address), High(address), Low(checksum), High(checksum), 0x00};
}

TBytes TransferBlock(uint16_t number, const uint8_t* data, size_t size) {
  TBytes body{RcxFrame::kTransferData, Low(number), High(number), Low(static_cast<unsigned>(size)),
              High(static_cast<unsigned>(size))};
  body.insert(body.end(), data, data + size);
  // The checksum covers the data alone, not the number and size before it.
  body.push_back(RcxFrame::Checksum(data, size));
  return body;
}

// Unlike the requests, the reply has its high bytes first: 00 03 00 01 at the start reads as ROM
// 3.1. Fewer than eight bytes give no versions, and bytes after the eighth are ignored.
std::optional<TRcxVersions> ParseVersions(const TBytes& payload) {
  if (payload.size() < 8) return std::nullopt;
  const auto big = [&](size_t at) { return int(payload[at]) << 8 | payload[at + 1]; };
  return TRcxVersions{big(0), big(2), big(4), big(6)};
}

// Rounds up, so one byte more than a full block makes two blocks, and an empty image makes none.
int BlockCount(size_t size) { return static_cast<int>((size + kBlockData - 1) / kBlockData); }

}  // namespace FirmwareFrames

// An unanswered request and a reply too short to parse both come back as nullopt.
std::optional<TRcxVersions> ReadRcxVersions(TTowerLink& link, int attempts) {
  const TReply reply = link.Request(FirmwareFrames::GetVersions(), attempts);
  if (reply.Result != TLinkResult::Ok) return std::nullopt;
  return FirmwareFrames::ParseVersions(reply.Payload);
}

TFirmwareOutcome TFirmwareDownload::Run(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks) {
  // Clears what an earlier run left, since later steps set only the fields that concern them.
  Outcome = {};
  const int blocks = FirmwareFrames::BlockCount(image.Data.size());
  Report(callbacks, 0, blocks);
  TReply reply;
  if (!Step({kAlive}, Link.Waits().ReplyTimeout, QStringLiteral("The RCX does not answer."), reply)) return Outcome;
  ReadRcxVersions(Link, Attempts);  // as the brick's own host does; the answer changes nothing
  if (!Step(FirmwareFrames::DeleteFirmware(), Timing.FirmwareEraseReply,
            QStringLiteral("The RCX did not answer the request to delete its old firmware."), reply))
    return Outcome;
  const auto start = FirmwareFrames::StartDownload(static_cast<uint16_t>(image.Start), image.Checksum());
  if (!Step(start, Timing.FirmwareBlockReply, QStringLiteral("The RCX did not answer the start of the download."),
            reply))
    return Outcome;
  // A reply without a status byte counts as acceptance. NoAnswer stays false on a refusal, because
  // the brick did answer.
  if (!reply.Payload.empty() && reply.Payload[0] != 0) {
    Outcome.Message = QStringLiteral("The RCX refused to start the firmware download (status %1). Switch the "
                                     "RCX off and on again.").arg(reply.Payload[0]) + kMendAndRetry;
    return Outcome;
  }
  if (!SendImage(image, callbacks)) return Outcome;
  // The brick checks the whole image before it answers, and a second unlock would find it locked
  // again: the unlock goes once, and the versions tell whether it took.
  const bool unlocked = Link.Request(FirmwareFrames::Unlock(), 1, Timing.FirmwareUnlockReply).Result == TLinkResult::Ok;
  return Finish(unlocked);
}

// One request of the sequence; a failure ends it with this text, the link's reason and advice.
bool TFirmwareDownload::Step(const TBytes& body, TTowerLink::TDuration timeout, const QString& failure,
                             TReply& reply) {
  reply = Link.Request(body, Attempts, timeout);
  if (reply.Result == TLinkResult::Ok) return true;
  Outcome.NoAnswer = true;
  Outcome.Message = failure + QLatin1Char(' ') + Link.Diagnostic() + kMendAndRetry;
  return false;
}

bool TFirmwareDownload::SendImage(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks) {
  const int blocks = FirmwareFrames::BlockCount(image.Data.size());
  BlocksStarted = Clock::now();
  for (int index = 0; index < blocks; ++index) {
    // Asked only between blocks, so a block under way is finished first and index is the number
    // already accepted. After the last block the run can no longer be cancelled.
    if (callbacks.Cancelled && callbacks.Cancelled()) {
      Outcome.Cancelled = true;
      Outcome.Message = QStringLiteral("Firmware download cancelled after %1 of %2 blocks: the RCX has no "
                                       "firmware until a download completes.").arg(index).arg(blocks);
      return false;
    }
    const size_t offset = static_cast<size_t>(index) * FirmwareFrames::kBlockData;
    const size_t size = std::min(FirmwareFrames::kBlockData, image.Data.size() - offset);
    // Blocks count from 1, but the last one carries 0: three blocks go as 1, 2, 0, and a single
    // block as 0. Messages use index + 1 instead, so the last block is still named by its
    // position.
    const uint16_t number = index + 1 == blocks ? 0 : static_cast<uint16_t>(index + 1);
    if (!SendBlock(FirmwareFrames::TransferBlock(number, image.Data.data() + offset, size), index + 1, blocks))
      return false;
    Report(callbacks, index + 1, blocks);
  }
  return true;
}

// A lost reply is recovered inside the request (the identical frame again); a block that arrived
// damaged is sent again as a new request.
bool TFirmwareDownload::SendBlock(const TBytes& body, int index, int blocks) {
  const QString which = QStringLiteral("Block %1 of %2").arg(index).arg(blocks);
  // With Attempts at 3, a block reported damaged is sent in at most three rounds, each with the
  // link's own repeats for lost replies. Damage in the third round falls through to the general
  // refusal with its status number.
  for (int round = 0;; ++round) {
    const TReply reply = Link.Request(body, Attempts, Timing.FirmwareBlockReply);
    if (reply.Result != TLinkResult::Ok) {
      Outcome.NoAnswer = true;
      Outcome.Message = which + QStringLiteral(" got no answer from the RCX after %1 tries. ").arg(Attempts) +
                        Link.Diagnostic() + kMendAndRetry;
      return false;
    }
    // An empty payload is read as status 0, so the block counts as stored.
    const uint8_t status = reply.Payload.empty() ? 0 : reply.Payload[0];
    if (status == 0) return true;
    if (status == kBlockChecksumWrong && round + 1 < Attempts) continue;
    if (status == kImageChecksumWrong)
      Outcome.Message = QStringLiteral("The RCX found the image's checksum wrong: the file may be damaged or not "
                                       "firmware for the RCX.") + kMendAndRetry;
    else if (status == kNoDownload)
      Outcome.Message = which + QStringLiteral(" came when the RCX had no download open (it may have been "
                                               "switched off meanwhile).") + kMendAndRetry;
    else
      Outcome.Message = which + QStringLiteral(" was refused by the RCX (status %1).").arg(status) + kMendAndRetry;
    return false;
  }
}

void TFirmwareDownload::Report(const TFirmwareCallbacks& callbacks, int sent, int blocks) const {
  if (!callbacks.Progress) return;
  // Nothing is timed before the first block, and dividing by zero must be avoided, so the wire
  // time stands in. Later the average since BlocksStarted is used, repeats included: 10 of 100
  // blocks in 5 s leaves 90 × 0.5 s, plus 2 s for the default unlock wait, so 47 s.
  const auto perBlock = sent == 0 ? std::chrono::duration_cast<Clock::duration>(BlockWireTime())
                                  : (Clock::now() - BlocksStarted) / sent;
  const auto left = perBlock * (blocks - sent) + Timing.FirmwareUnlockReply;
  callbacks.Progress({sent, blocks, std::chrono::ceil<std::chrono::seconds>(left)});
}

// The versions decide success, not the unlock's reply: if that reply was lost but the brick
// reports firmware, the download is Ok. unlocked only chooses the wording when the brick answers
// that it has no firmware.
TFirmwareOutcome TFirmwareDownload::Finish(bool unlocked) {
  Outcome.Versions = ReadRcxVersions(Link, Attempts);
  if (Outcome.Versions && Outcome.Versions->HasFirmware()) {
    Outcome.Ok = true;
    Outcome.Message = QStringLiteral("Firmware downloaded: the RCX reports %1.").arg(Outcome.Versions->Text());
  } else if (!Outcome.Versions) {
    Outcome.NoAnswer = true;
    Outcome.Message = QStringLiteral("The image was sent, but the RCX did not answer afterwards, so it is not "
                                     "known whether it took. Run the link test.") + kMendAndRetry;
  } else {
    Outcome.Message = QString(unlocked ? QStringLiteral("The RCX took the image but reports no firmware.")
                                       : QStringLiteral("The RCX did not unlock the image (a low buzz means it "
                                                        "refused it): the file may not be firmware for the RCX.")) +
                      kMendAndRetry;
  }
  return Outcome;
}
