// The tower driver's requests to the brick: how a request is asked and its failure told, and the
// operations that read an answer (values, the battery, the datalog).

#include <QVariantList>

#include "driver/tower_codes.h"
#include "driver/tower_spirit.h"

using namespace TowerCodes;

namespace {

constexpr int kEntriesPerUpload = 10;  // datalog entries per request, short enough for the tower

}  // namespace

TReply TTowerSpirit::Ask(const TBytes& body, int attempts) { return Ask(body, attempts, Timing.Tower.ReplyTimeout); }

// Once the brick has missed a request after every attempt (switched off, out of range), each further
// request would wait out the same attempts again, and a send of many records would hold the window
// for minutes. So until the link test's Alive reaches it again, a request is not sent at all.
TReply TTowerSpirit::Ask(const TBytes& body, int attempts, TTowerLink::TDuration timeout) {
  SkippedSilent = BrickSilent;
  if (BrickSilent) {
    Diagnostic = QStringLiteral("Not sent: an earlier request got no answer (%1). Check the RCX and the "
                                "tower, then run the link test.").arg(SilenceReason);
    return TReply{TLinkResult::NoReply, {}};
  }
  if (body.empty() || !RcxFrame::OnlyReads(body[0])) KnownMap.reset();
  TReply reply = Tower.Request(body, attempts, timeout);
  Diagnostic = Tower.Diagnostic();
  NoteSilence(reply.Result);
  return reply;
}

// Nothing back at all (the tower gone quiet), a garbled echo or no reply after every attempt.
void TTowerSpirit::NoteSilence(TLinkResult result) {
  BrickSilent = result == TLinkResult::NoReply || result == TLinkResult::BadEcho ||
                result == TLinkResult::NoTower;
  if (BrickSilent) SilenceReason = Diagnostic;
}

// A command that did not get through is "not carried out". A tower that went away mid-call, or a
// request not even sent because the brick stays silent, is an error, so that a send stops at once
// with the reason instead of trying every remaining record.
bool TTowerSpirit::Check(TLinkResult result) {
  if (result == TLinkResult::Lost || SkippedSilent) throw TSpiritError(Diagnostic.toStdString());
  return result == TLinkResult::Ok;
}

bool TTowerSpirit::Command(const TBytes& body) {
  if (InBlock()) return Compiler.Instruction(body);
  return Check(Ask(body, ImmediateAttempts).Result);
}

bool TTowerSpirit::Refused(const char* why) {
  if (InBlock()) return Compiler.Refuse(why);
  return false;
}

TReply TTowerSpirit::AskForValue(const TBytes& body, size_t payload, const char* what) {
  TReply reply = Ask(body, ImmediateAttempts);
  if (reply.Result != TLinkResult::Ok || reply.Payload.size() < payload)
    throw TSpiritError(QStringLiteral("No %1 from the RCX. %2").arg(QLatin1String(what), Diagnostic).toStdString());
  return reply;
}

// A datalog request is carried out when the brick's status byte says so.
bool TTowerSpirit::LogRequest(const TBytes& body) {
  if (InBlock()) return Compiler.Instruction(body);
  const TReply reply = Ask(body, ImmediateAttempts);
  return Check(reply.Result) && (reply.Payload.empty() || reply.Payload[0] == 0);
}

TSpiritAnswer TTowerSpirit::LogNext(const TSpiritCall& call, const TRow& row) {
  const auto [source, number] = std::pair(call.Numbers[0], call.Numbers[1]);
  if (!OneOf(source, {kVar, kTimer, kSenVal, kWatch})) return Refused("a datalog source the brick cannot log");
  return LogRequest({row.Opcode, Low(source), Low(number)});
}

TSpiritAnswer TTowerSpirit::LogSize(const TSpiritCall& call, const TRow& row) {
  return LogRequest({row.Opcode, Low(call.Numbers[0]), High(call.Numbers[0])});
}

// A list of (type, value) pairs. Entry 0 tells how many entries the log holds, so that no request
// reaches past its end (the brick answers those with no entries at all); a few entries go per
// request so that every reply stays short.
TSpiritAnswer TTowerSpirit::Datalog(const TSpiritCall& call, const TRow& row) {
  const auto [from, size] = std::pair(call.Numbers[0], call.Numbers[1]);
  if (InBlock()) return QVariant();
  QVariantList entries;
  if (from < 0 || size <= 0) return QVariant(entries);
  const TReply head = AskForValue({row.Opcode, 0, 0, 1, 0}, 0, "datalog");
  const int held = head.Payload.size() >= 3 ? Word(head.Payload, 1) : 0;
  const int end = std::min(int(from) + size, held);
  for (int at = from; at < end;) {
    const int count = std::min(end - at, kEntriesPerUpload);
    const TReply reply = AskForValue({row.Opcode, Low(at), High(at), Low(count), High(count)}, 0, "datalog");
    const int got = static_cast<int>(reply.Payload.size() / 3);
    for (int i = 0; i < got; ++i)
      entries.append(QVariant(QVariantList{int(reply.Payload[3 * i]), int(Word(reply.Payload, 3 * i + 1))}));
    if (got < count) break;
    at += count;
  }
  return QVariant(entries);
}

TSpiritAnswer TTowerSpirit::PollValue(const TSpiritCall& call, const TRow& row) {
  if (InBlock()) return int16_t(0);  // a program cannot report to the host; not carried out
  const TReply reply = AskForValue({row.Opcode, Low(call.Numbers[0]), Low(call.Numbers[1])}, 2, "value");
  return Word(reply.Payload, 0);
}

TSpiritAnswer TTowerSpirit::Battery(const TSpiritCall&, const TRow& row) {
  const TReply reply = AskForValue({row.Opcode}, 2, "battery reading");
  const int millivolts = reply.Payload[0] | (reply.Payload[1] << 8);
  return static_cast<int16_t>(std::min(millivolts, 32767));
}

// Like the versions, an extra that only adds to what is shown: a brick that does not answer it is
// not marked silent, and a reply that is no memory map counts as none. The map holds until a
// request that may change the brick's memory goes out or the line opens anew, so that the checks
// of one send read it once (its 188 bytes take over a second on the wire).
std::optional<TBrickMemoryMap> TTowerSpirit::MemoryMap() {
  if (!Tower.IsOpen() || BrickSilent) return std::nullopt;
  if (KnownMap) return KnownMap;
  const TReply reply = Tower.Request({Op::MemoryMap}, ImmediateAttempts);
  Diagnostic = Tower.Diagnostic();
  if (reply.Result != TLinkResult::Ok) return std::nullopt;
  KnownMap = TBrickMemoryMap::FromReply(reply.Payload);
  return KnownMap;
}
