// The tower driver's downloads: a task or sub is built between its opening and closing calls and
// goes to the brick as a whole at the closing call, in blocks; the done event tells how it ended.

#include "driver/tower_codes.h"
#include "driver/tower_spirit.h"

using namespace TowerCodes;

// A bad number still opens the block, so that its statements are held back and refused with it
// instead of going to the brick one by one.
TSpiritAnswer TTowerSpirit::Begin(const TSpiritCall& call, const TRow&) {
  const int16_t number = call.Numbers[0];
  if (call.Op == TSpiritOp::BeginOfTask) {
    Compiler.Begin(TBlockKind::Task, number);
    return Within(number, 0, 9) || Compiler.Refuse("a task number outside 0 to 9");
  }
  Compiler.Begin(TBlockKind::Sub, number);
  return Within(number, 0, 7) || Compiler.Refuse("a sub number outside 0 to 7");
}

TSpiritAnswer TTowerSpirit::EndTask(const TSpiritCall&, const TRow&) { return CloseAndReport(TBlockKind::Task); }
TSpiritAnswer TTowerSpirit::EndSub(const TSpiritCall&, const TRow&) { return CloseAndReport(TBlockKind::Sub); }

// The done event goes out once the call is over, so that its handler may call the control. Why a
// block was refused (kCannotHold), naming it, is in PortDiagnostic() by then.
int16_t TTowerSpirit::CloseAndReport(TBlockKind kind) {
  int number = 0;
  const int16_t code = CloseBlock(kind, number);
  if (code != kNoBlock && !Rehearsing()) ReportDownloadDone(code, static_cast<int16_t>(number));
  return code;
}

int16_t TTowerSpirit::CloseBlock(TBlockKind kind, int& number) {
  if (!InBlock()) return kNoBlock;
  if (Compiler.Kind() != kind) Compiler.Refuse("a block closed by the wrong statement");
  TCompiledBlock block = Compiler.Finish();
  if (OnBlock && !Rehearsing()) OnBlock(block);
  number = block.Number;
  if (!Rehearsing()) return Transfer(block);
  Rehearsal->push_back(
      {kind == TBlockKind::Task ? TSpiritOp::Endoftask : TSpiritOp::EndofSub, number, std::move(block)});
  return 0;
}

int16_t TTowerSpirit::LinkCode(TLinkResult result) {
  return result == TLinkResult::NotOpen || result == TLinkResult::Lost ? kNotOpen : kLinkFailed;
}

// Running tasks are stopped first; then the start with the length, then the blocks, numbered
// 1, 2, ... and the last one 0. A block whose reply was lost is resent as the same bytes.
int16_t TTowerSpirit::Transfer(const TCompiledBlock& block) {
  const QString what = block.Kind == TBlockKind::Task ? QStringLiteral("Task") : QStringLiteral("Sub");
  if (!block.Refusal.empty()) {
    Diagnostic = QStringLiteral("%1 %2 was not sent: the RCX cannot hold %3.")
                     .arg(what).arg(block.Number).arg(QString::fromStdString(block.Refusal));
    return kCannotHold;
  }
  if (const std::string clash = LoopCounters.Clash(block); !clash.empty()) {
    Diagnostic = QStringLiteral("%1 %2 %3 was not sent.").arg(QString::fromStdString(clash), what).arg(block.Number);
    return kCannotHold;
  }
  const TReply stop = Ask({Op::StopAllTasks}, ImmediateAttempts);
  if (stop.Result != TLinkResult::Ok) return LinkCode(stop.Result);
  const int length = static_cast<int>(block.Code.size());
  const uint8_t start = block.Kind == TBlockKind::Task ? Op::StartTaskDownload : Op::StartSubDownload;
  const TReply started = Ask({start, 0, Low(block.Number), High(block.Number), Low(length), High(length)},
                             DownloadAttempts, Timing.BlockReply);
  if (started.Result != TLinkResult::Ok) return LinkCode(started.Result);
  if (!started.Payload.empty() && started.Payload[0] != 0) return started.Payload[0];
  size_t offset = 0;
  int number = 1;
  do {
    const size_t count = std::min(kBlockData, block.Code.size() - offset);
    const bool last = offset + count == block.Code.size();
    TBytes body{Op::Transfer, Low(last ? 0 : number), High(last ? 0 : number), Low(int(count)), High(int(count))};
    body.resize(5 + count);
    std::copy_n(block.Code.begin() + static_cast<std::ptrdiff_t>(offset), count, body.begin() + 5);
    body.push_back(RcxFrame::Checksum(body.data() + 5, count));
    if (const int16_t status = SendBlock(body); status != 0) return status;
    offset += count;
    ++number;
  } while (offset < block.Code.size());
  LoopCounters.Downloaded(block);
  return 0;
}

// A block checksum error gets the block again as a new request; every other answer is final.
int16_t TTowerSpirit::SendBlock(const TBytes& body) {
  constexpr uint8_t kBlockChecksumWrong = 3;
  for (int i = 0;; ++i) {
    const TReply reply = Ask(body, DownloadAttempts, Timing.BlockReply);
    if (reply.Result != TLinkResult::Ok) return LinkCode(reply.Result);
    const uint8_t status = reply.Payload.empty() ? 0 : reply.Payload[0];
    if (status != kBlockChecksumWrong || i + 1 >= DownloadAttempts) return status;
  }
}
