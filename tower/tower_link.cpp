#include "tower/tower_link.h"

#include <QLoggingCategory>
#include <algorithm>

// Every frame in and out as hex; enable with QT_LOGGING_RULES="kelvaro.tower.debug=true".
Q_LOGGING_CATEGORY(lcTower, "kelvaro.tower", QtWarningMsg)

namespace {

using Clock = std::chrono::steady_clock;

const TBytes kWakeByte = {0xFF};
const TBytes kProbe = {0x10, 0xFE, 0x10, 0xFE};

bool StartsWith(const TBytes& data, const TBytes& prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

bool EndsWith(const TBytes& data, const TBytes& suffix) {
  return data.size() >= suffix.size() && std::equal(suffix.begin(), suffix.end(), data.end() - suffix.size());
}

bool Harmless(const TBytes& body) { return !body.empty() && RcxFrame::OnlyReads(body[0]); }

bool Contains(const TBytes& data, const TBytes& part) {
  return std::search(data.begin(), data.end(), part.begin(), part.end()) != data.end();
}

// Whether the bytes heard are the brick's answer to the request and nothing else: no echo came.
bool OnlyTheAnswer(const TBytes& heard, const TBytes& body) {
  const RcxFrame::TReplyScan scan = RcxFrame::ScanReply(heard, body);
  if (!scan.Found || scan.End != heard.size()) return false;
  const size_t pairs = 2 * (scan.Body.size() + 1);  // body and checksum, each with its complement
  return heard.size() <= pairs + RcxFrame::kHeaderSize;
}

}  // namespace

std::chrono::milliseconds WireTime(size_t bytes) {
  return std::chrono::ceil<std::chrono::milliseconds>(TTowerLink::kByteTime * static_cast<long long>(bytes));
}

TTowerLink::TTowerLink(TLineFactory makeLine, TTowerTiming timing)
    : MakeLine(std::move(makeLine)), Timing(timing) {}

TTowerLink::TDuration TTowerLink::WireTime(size_t bytes) const {
  return std::chrono::ceil<TDuration>(Timing.ByteTime * static_cast<long long>(bytes));
}

TTowerLink::~TTowerLink() { Close(); }

bool TTowerLink::Open(const QString& device) {
  Close();
  DevicePath = device;
  std::unique_ptr<TTowerLine> line = MakeLine ? MakeLine(device) : nullptr;
  if (!line) {
    LastDiagnostic = QStringLiteral("%1: no line for this device.").arg(device);
    return false;
  }
  if (!line->Open(device)) {
    LastDiagnostic = line->Diagnostic();
    return false;
  }
  Line = std::move(line);
  Toggle.Reset();
  FirstOfRun = true;
  Twins.reset();
  // A fresh line talks at once, as hosts that work with real towers do; a tower that was asleep
  // and let the first packet pass unheard is woken then (see Request).
  LastTraffic = Clock::now();
  Unwoken = true;
  LastByteIn = Clock::time_point{};
  InputEndedFrame = true;
  LastDiagnostic.clear();
  return true;
}

void TTowerLink::Close() {
  if (!Line) return;
  Line->Close();
  Line.reset();
}

bool TTowerLink::IsOpen() const { return Line && Line->IsOpen(); }

// A line that closed itself after a loss while idle says why.
QString TTowerLink::Diagnostic() const {
  if (Line && !Line->IsOpen() && !Line->Diagnostic().isEmpty()) return Line->Diagnostic();
  return LastDiagnostic;
}

// The line went away during a call (or could not take the bytes): it is closed, and the reason kept.
bool TTowerLink::Lost() {
  if (Line) LastDiagnostic = Line->Diagnostic();
  Close();
  return false;
}

TReply TTowerLink::Fail(TLinkResult result, const QString& why) {
  if (!why.isEmpty()) LastDiagnostic = why;
  return {result, {}};
}

bool TTowerLink::Write(const TBytes& bytes) {
  qCDebug(lcTower) << "->" << RcxFrame::HexBytes(bytes).c_str();
  if (!Line->Write(bytes)) return Lost();
  Totals.BytesWritten += static_cast<long long>(bytes.size());
  LastTraffic = Clock::now();
  return true;
}

template <typename TEnough>
bool TTowerLink::ReadUntil(TBytes& into, Clock::time_point deadline, TEnough enough) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return true;
    const size_t before = into.size();
    const TLineRead read = Line->Read(into, std::min(left, Timing.WaitSlice));
    if (read == TLineRead::Lost) return Lost();
    if (read == TLineRead::Data) {
      Totals.BytesRead += static_cast<long long>(into.size() - before);
      LastTraffic = LastByteIn = Clock::now();
      InputEndedFrame = false;
      if (enough(into)) return true;
    }
    if (WhileWaiting) WhileWaiting();
    if (!IsOpen()) return Lost();
  }
}

void TTowerLink::Flush() { Line->Flush(); }

// Bytes came a moment ago, and nothing says that their frame is over.
bool TTowerLink::Arriving() const { return !InputEndedFrame && Clock::now() - LastByteIn < Timing.QuietGap; }

// Bytes still arriving (the brick answering an earlier copy of a request, other traffic) are let
// pass before a packet goes out, so that the two do not meet on the half-duplex IR link.
bool TTowerLink::LetLineSettle() {
  TBytes heard;
  const auto never = [](const TBytes&) { return false; };
  const TLineRead waiting = Line->Read(heard, TDuration(0));
  if (waiting == TLineRead::Lost) return Lost();
  if (waiting == TLineRead::Data) {
    Totals.BytesRead += static_cast<long long>(heard.size());
    LastTraffic = LastByteIn = Clock::now();
    InputEndedFrame = false;
  }
  const Clock::time_point end = Clock::now() + Timing.SettleBudget;
  while (Arriving() && Clock::now() < end)
    if (!ReadUntil(heard, std::min(end, LastByteIn + Timing.QuietGap), never)) return false;
  return true;
}

void TTowerLink::WakeIfIdle() {
  if (Clock::now() - LastTraffic >= Timing.TowerSleepsAfter) WakeUp(Timing.CablingBudget);
}

bool TTowerLink::WakeUp(TDuration budget) {
  Unwoken = false;
  if (!IsOpen()) {
    LastDiagnostic = QStringLiteral("The tower's port is not open.");
    return false;
  }
  if (!Echoes()) {
    LastDiagnostic.clear();
    return true;
  }
  if (!LetLineSettle()) return false;
  Flush();
  if (!Write(kWakeByte)) return false;
  const Clock::time_point end = Clock::now() + budget;
  TBytes heard;
  while (Clock::now() < end) {
    if (!Write(kProbe)) return false;
    const Clock::time_point deadline = std::min(end, Clock::now() + WireTime(kProbe.size()) + Timing.ProbeTimeout);
    if (!ReadUntil(heard, deadline, [](const TBytes& data) { return Contains(data, kProbe); })) return false;
    if (Contains(heard, kProbe)) {
      InputEndedFrame = EndsWith(heard, kProbe);
      LastDiagnostic.clear();
      return true;
    }
  }
  LastDiagnostic = heard.empty()
                       ? QStringLiteral("Tower not responding on %1: is the tower connected, switched on, "
                                        "and its battery good?").arg(DevicePath)
                       : QStringLiteral("Bad IR link on %1: the tower's echo comes back garbled.").arg(DevicePath);
  return false;
}

bool TTowerLink::EchoesExactly(TBytes body) {
  if (!IsOpen()) return false;
  WakeIfIdle();
  if (!IsOpen() || !LetLineSettle()) return false;
  Flush();
  Toggle.Apply(body);
  const TBytes packet = RcxFrame::EncodePacket(body);
  if (!Write(packet)) return false;
  TBytes heard;
  if (!Echoes()) {
    if (!LetAnswerPass(packet, body, heard)) return false;
    if (heard.empty() || RcxFrame::ScanReply(heard, body).Found) {
      LastDiagnostic.clear();
      return true;
    }
    LastDiagnostic = QStringLiteral("The tower on %1 hears only garbled frames: IR disturbed.").arg(DevicePath);
    return false;
  }
  const Clock::time_point deadline = Clock::now() + WireTime(packet.size()) + Timing.EchoSlack;
  if (!ReadUntil(heard, deadline, [&](const TBytes& data) { return data.size() >= packet.size(); })) return false;
  if (!heard.empty() && !LetAnswerPass(packet, body, heard)) return false;
  if (StartsWith(heard, packet)) {
    LastDiagnostic.clear();
    return true;
  }
  if (heard.empty())
    LastDiagnostic = QStringLiteral("No echo from the tower on %1.").arg(DevicePath);
  else if (OnlyTheAnswer(heard, body))
    LastDiagnostic = QStringLiteral("No echo from the tower on %1: the RCX answered, but the tower did not "
                                    "hear itself.").arg(DevicePath);
  else
    LastDiagnostic = QStringLiteral("The tower's echo on %1 came back garbled: IR disturbed, or a weak tower "
                                    "battery.").arg(DevicePath);
  return false;
}

// A brick that understood the packet answers it, maybe late. The IR link carries one side at a
// time, so the answer is awaited as long as a request's would be before the next request may go
// out over it.
bool TTowerLink::LetAnswerPass(const TBytes& packet, const TBytes& body, TBytes& heard) {
  const RcxFrame::TReplyLength length = RcxFrame::ReplyLengthFor(body);
  if (!length.Answered) return true;
  const bool echoes = Echoes();
  const auto answered = [&](const TBytes& data) {
    const size_t skip = echoes && StartsWith(data, packet) ? packet.size() : 0;
    const RcxFrame::TReplyScan scan = RcxFrame::ScanReply(data.data() + skip, data.size() - skip, body);
    if (scan.Found) InputEndedFrame = skip + scan.End == data.size();
    return scan.Found;
  };
  if (answered(heard)) return true;
  // A packet for a tower that does not echo may still be on its way to the air.
  const size_t ahead = echoes ? 0 : packet.size();
  const Clock::time_point deadline =
      Clock::now() + WireTime(ahead + RcxFrame::PacketSize(1 + length.Payload)) + Timing.ReplyTimeout;
  return ReadUntil(heard, deadline, answered);
}

bool TTowerLink::Attempt(const TBytes& packet, const TBytes& body, TDuration replyTimeout, TAttempt& result) {
  ++Totals.Attempts;
  if (!Write(packet)) return false;
  const size_t replySize = RcxFrame::PacketSize(1 + RcxFrame::ReplyLengthFor(body).Payload);
  const bool echoes = Echoes();
  const Clock::time_point sent = Clock::now();
  RcxFrame::TReplyScan scan;
  size_t skip = 0;
  TBytes heard;
  // The echo is dropped when it came back whole; otherwise the scan skips it like other traffic.
  const auto replied = [&](const TBytes& data) {
    skip = echoes && StartsWith(data, packet) ? packet.size() : 0;
    scan = RcxFrame::ScanReply(data.data() + skip, data.size() - skip, body);
    return scan.Found;
  };
  // The reply is awaited as for any request, echo or not: a tower that did not hear itself says
  // nothing about the brick, which may answer all the same.
  const Clock::time_point deadline = sent + WireTime(packet.size() + replySize) + replyTimeout;
  if (!ReadUntil(heard, deadline, replied)) return false;
  // A frame still arriving at the deadline is read to its end: it may be the answer, and the
  // next attempt must not go out over it.
  const Clock::time_point end = Clock::now() + Timing.SettleBudget;
  while (!scan.Found && Arriving() && Clock::now() < end)
    if (!ReadUntil(heard, std::min(end, LastByteIn + Timing.QuietGap), replied)) return false;
  result.Found = scan.Found;
  if (scan.Found) {
    result.Payload.assign(scan.Body.begin() + 1, scan.Body.end());
    InputEndedFrame = skip + scan.End == heard.size();
    qCDebug(lcTower) << "<-" << RcxFrame::HexBytes(scan.Body).c_str();
  }
  result.Echo = heard.empty() ? TEcho::Missing : StartsWith(heard, packet) ? TEcho::Exact : TEcho::Garbled;
  return true;
}

TReply TTowerLink::Request(TBytes body, int attempts, TDuration replyTimeout) {
  if (!IsOpen()) return Fail(TLinkResult::NotOpen, QStringLiteral("The tower's port is not open."));
  WakeIfIdle();
  if (!IsOpen()) return Fail(TLinkResult::Lost, {});
  if (!LetLineSettle() || !LetTwinsPass(body)) return Fail(TLinkResult::Lost, {});
  Flush();
  Toggle.Apply(body);
  TBytes packet = RcxFrame::EncodePacket(body);
  ++Totals.Requests;
  TEcho echo = TEcho::Missing;
  attempts = std::max(1, attempts);
  const int flipAt = !FirstOfRun ? -1 : Harmless(body) ? 1 : attempts++;
  for (int i = 0; i < attempts; ++i) {
    if (i == flipAt) FlipFirstRequest(body, packet);
    TAttempt attempt;
    if (!Attempt(packet, body, replyTimeout, attempt)) return Fail(TLinkResult::Lost, {});
    if (Twins) TwinsQuiet = Clock::now() + Timing.ReplyTimeout;
    if (attempt.Echo != TEcho::Missing) Unwoken = false;
    if (attempt.Found) {
      FirstOfRun = false;
      LastDiagnostic.clear();
      return {TLinkResult::Ok, std::move(attempt.Payload)};
    }
    // Nothing at all came back from a tower that echoes: no tower on this line, and resending
    // will not bring one; unless it slept since the line opened, and wakes now.
    if (Echoes() && attempt.Echo == TEcho::Missing && Unwoken && WakeUp()) {
      ++attempts;  // the packet the sleeping tower lost is no attempt of the brick's
      continue;
    }
    if (Echoes() && attempt.Echo == TEcho::Missing)
      return Fail(TLinkResult::NoTower, QStringLiteral("No echo from the tower on %1: is the tower connected "
                                                       "and switched on?").arg(DevicePath));
    if (Echoes()) echo = attempt.Echo;
  }
  if (echo == TEcho::Garbled)
    return Fail(TLinkResult::BadEcho, QStringLiteral("Bad IR link on %1: the tower's echo came back garbled "
                                                     "and the RCX did not answer.").arg(DevicePath));
  return Fail(TLinkResult::NoReply, QStringLiteral("The RCX did not answer on %1: is it switched on and in "
                                                   "front of the tower?").arg(DevicePath));
}

// A run's first request cannot know the opcode the brick last took, which an earlier run may
// have ended with: a brick that ignores a repeat would never answer its retries. So they go out
// with the toggle bit flipped, once; the brick then takes one of the two forms. A request that
// changes nothing on the brick flips at its first retry; any other only after its plain
// attempts, since a brick that took it but whose answer was lost would carry it out again.
void TTowerLink::FlipFirstRequest(TBytes& body, TBytes& packet) {
  if (body.empty() || body[0] == RcxFrame::kSetMessage) return;
  Twins = RcxFrame::PlainOpcode(body[0]);
  body[0] ^= RcxFrame::kToggleBit;
  Toggle.Sent(body[0]);
  packet = RcxFrame::EncodePacket(body);
}

// A request that went out in both forms may still be answered late for the older form, which the
// same request sent next would take for its own answer: that answer is let pass first, as long
// as a brick may be late.
bool TTowerLink::LetTwinsPass(const TBytes& body) {
  if (!Twins || body.empty() || RcxFrame::PlainOpcode(body[0]) != *Twins) return true;
  Twins.reset();
  TBytes heard;
  return ReadUntil(heard, TwinsQuiet, [](const TBytes&) { return false; });
}

bool TTowerLink::Send(TBytes body) {
  if (!IsOpen()) return false;
  WakeIfIdle();
  if (!IsOpen() || !LetLineSettle()) return false;
  Flush();
  const TBytes packet = RcxFrame::EncodePacket(body);
  if (!Write(packet)) return false;
  LastDiagnostic.clear();
  if (!Echoes()) return true;
  // The echo is read to keep the line in step; whether it came back whole says nothing about the
  // brick, which never answers a message.
  TBytes heard;
  const Clock::time_point deadline = Clock::now() + WireTime(packet.size()) + Timing.EchoSlack;
  if (!ReadUntil(heard, deadline, [&](const TBytes& data) { return data.size() >= packet.size(); })) return false;
  InputEndedFrame = heard == packet;
  return true;
}
