// The send of the link session: the refusals, the records, the download-done events, the
// progress and the closing steps.

#include <QCoreApplication>
#include <algorithm>

#include "base/on_exit.h"
#include "language/command_table.h"
#include "link/link_session.h"
#include "link/program_loops.h"
#include "link/send_program.h"

namespace {

int BlockCount(const TCommandList& program) {
  const auto first = program.CommandList.begin();
  return int(std::count_if(first, first + program.Records(), [](const TCommandRecord& record) {
    return record.Command == cmdEndofSub || record.Command == cmdEndoftask;
  }));
}

// The slot the brick is in, where the program downloads or deletes before it chooses one; empty
// when that cannot be read.
std::optional<int> StartingSlot(TSpirit& spirit, TBrickCalls& calls, const TProgramPlan& plan) {
  constexpr int16_t kProgramSlot = 8;
  if (!plan.empty() && plan.front().Op == TSpiritOp::SelectPrgm) return 0;  // chosen before it matters
  try {
    return calls.Run([&] { return int(spirit.Poll(kProgramSlot, 0)); });
  } catch (const TSpiritError&) {
    return std::nullopt;
  }
}

// The whole program compiled before any of it goes out, then set against the brick's memory; the
// brick's own refusal stays for what its memory map cannot foresee.
QString WholeProgramRefusal(TSpirit& spirit, TBrickCalls& calls, const TCommandList& program) {
  const std::optional<TProgramPlan> plan = calls.Run([&] {
    return spirit.Rehearse([&] {
      for (int i = 0; i < program.Records(); ++i) SendRecord(spirit, program.CommandList[i]);
    });
  });
  if (!plan) return {};
  if (QString refusal = PlanBlockRefusal(*plan); !refusal.isEmpty() || !PlanHasBlocks(*plan)) return refusal;
  const std::optional<TBrickMemoryMap> map = calls.Run([&] { return spirit.ReadMemoryMap(); });
  if (!map) return {};
  return PlanMemoryRefusal(*plan, *map, StartingSlot(spirit, calls, *plan));
}

}  // namespace

// The closing steps run on every way out once the link was found free, a control error included.
TSendResult TLinkSession::Send(const TCommandList& program, TSendOptions options) {
  TSendResult refused;
  if (LinkBusy) {
    refused.Refusal = "already occupied";
    emit SendRefused(refused.Refusal);
    return refused;
  }
  TOnExit closing([this] { CloseSend(); });
  refused.Refusal = SendRefusal(program, options);
  if (!refused.Refusal.isEmpty()) {
    emit SendRefused(refused.Refusal);
    return refused;
  }
  BeginSend();
  emit SendStepped(TSendStep::Sending);
  TOnExit recordsDone([this] { emit SendStepped(TSendStep::RecordsDone); });
  const TSendEnd end = SendRecords(program);
  // A download-done event the control posted rather than sent counts for this send.
  if (options.TakePostedEvents) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  TSendResult result = Outcome;
  result.End = end;
  return result;
}

// What keeps the program from the brick, in the order the user meets it; the busy pointer shows
// from the moment the watchdog is paused.
QString TLinkSession::SendRefusal(const TCommandList& program, TSendOptions options) {
  if (options.TestLink && !TestLink().Passed) return "RCX not online";
  if (!Advice.isEmpty()) return Advice;  // the brick would refuse every download
  PauseWatchdog();
  emit SendStepped(TSendStep::Working);
  if (!options.Checked) return "First check and compile";
  // The brick's own account of what earlier sends left on it counts as well: the driver would
  // otherwise refuse a clash with it only after earlier blocks of this program had gone out.
  if (QString clash = ProgramLoopClash(program, Calls.Run([this] { return Spirit.LoopsOnBrick(); }));
      !clash.isEmpty())
    return clash;
  return WholeProgramRefusal(Spirit, Calls, program);
}

void TLinkSession::CloseSend() {
  Timer2.start();
  SetBusy(false);
  emit SendStepped(TSendStep::Ended);
}

void TLinkSession::BeginSend() {
  SetBusy(true);
  StopSending = false;
  Outcome = {};
  Spirit.BeginUserAction();
}

// A download-done event may arrive inside any call. A transfer error sets StopSending; a send
// started inside a call (while the error box was open) takes over, and this one must not go on
// nor overwrite the "Downloaded" that the later send left.
TSendEnd TLinkSession::SendRecords(const TCommandList& program) {
  const int run = ++SendRun;
  const int count = program.Records();
  Progress = {0, count, 0, BlockCount(program), {}};
  Pace.Start(program);
  ReportProgress();
  ProgressTimer.start();
  TOnExit stopTimer([this] { ProgressTimer.stop(); });
  for (int i = 0; i < count; ++i) {
    if (run != SendRun) return TSendEnd::TakenOver;
    if (StopSending) {
      emit DownloadedChanged(false);
      return TSendEnd::Stopped;
    }
    emit RecordSending(i, count);
    Calls.Run([&] { SendRecord(Spirit, program.CommandList[i]); });
    if (run != SendRun) return TSendEnd::TakenOver;
    Progress.RecordsSent = i + 1;
    Pace.CallEnded(i);
    ReportProgress();
  }
  return run == SendRun ? TSendEnd::AllSent : TSendEnd::TakenOver;
}

void TLinkSession::ReportProgress() {
  Progress.TimeLeft = Pace.TimeLeft();
  emit SendProgressed(Progress);
}

void TLinkSession::DownloadDone(int16_t ErrorCode, int16_t DownloadNo) {
  TDownloadJudgement judgement;
  judgement.ErrorCode = ErrorCode;
  judgement.DownloadNo = DownloadNo;
  if (StopSending) {
    emit DownloadedChanged(false);
    SetBusy(false);
    emit DownloadJudged(judgement);
    return;
  }
  if (ErrorCode == 0) {
    ++Outcome.DownloadsDone;
    emit DownloadedChanged(true);
    if (LinkBusy && Progress.BlocksSent < Progress.Blocks) {
      ++Progress.BlocksSent;
      ReportProgress();
    }
    judgement.Downloaded = true;
    emit DownloadJudged(judgement);
    // The event may come inside a call: the sound then goes out once that call is over.
    Calls.RunWhenFree([this] { Spirit.PlaySystemSound(2); });
    return;
  }
  ++Outcome.DownloadsFailed;
  Outcome.LastDownloadError = ErrorCode;
  emit DownloadedChanged(false);
  SetBusy(false);
  StopSending = true;
  // A program the brick cannot hold was refused before anything of it was sent: the control
  // says which task or sub and why, so that the user can mend the program.
  judgement.Stopped = true;
  judgement.Why = ErrorCode == TSpirit::kCannotHold ? Spirit.PortDiagnostic() : QString();
  emit TransferFailed(ErrorCode, DownloadNo, judgement.Why);
  emit DownloadJudged(judgement);
}
