#include "sim/sim_brick.h"

#include <algorithm>

namespace {

constexpr uint8_t kGarble = 0x24;  // bits a disturbed IR path flips in the echo

}  // namespace

TSimBrick::TSimBrick() {
  // A program's message goes out as a set-message frame, which the tower hands to the host too.
  Rcx.OnSendMessage = [this](uint8_t message) {
    if (TowerAlive()) SendFrame({RcxFrame::kSetMessage, message}, Line);
  };
}

bool TSimBrick::TowerAlive() {
  return !Faults.NoTower && !(Faults.GoneAfterBytes && *Faults.GoneAfterBytes == 0);
}

void TSimBrick::Receive(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (!TowerAlive()) return;
    if (Faults.GoneAfterBytes) --*Faults.GoneAfterBytes;
    ++BytesIn;
    const TSimTime arrived = Pacing ? std::max(Line, InputFree) + kByteTime : Line;
    InputFree = arrived;
    if ((Pacing ? arrived - kByteTime : arrived) < BrickSendsUntil) ++Collisions;
    if (Echoes && !Faults.NoEcho) {
      Schedule(arrived, Faults.GarbledEcho ? static_cast<uint8_t>(data[i] ^ kGarble) : data[i]);
      OutputFree = std::max(OutputFree, arrived);
    }
    // A switched-off or held brick hears nothing; the tower in front of it still hears itself.
    if (!BrickHears()) Reader.Reset();
    else if (std::optional<TBytes> body = Reader.Feed(data[i])) HandleRequest(*body, arrived);
  }
}

void TSimBrick::AdvanceTo(TSimTime brickAt, TSimTime lineAt) {
  if (brickAt > Rcx.Now()) Rcx.Advance(brickAt - Rcx.Now());
  Line = std::max(Line, lineAt);
}

void TSimBrick::HandleRequest(const TBytes& body, TSimTime at) {
  Requests.push_back(body);
  const uint8_t opcode = body[0];
  if (opcode != RcxFrame::kSetMessage && LastAccepted == opcode) {
    ++Repeats;
    if (!LastReply.empty() && !Faults.SilentRepeats) SendFrame(LastReply, at);
    if (OnExchange) OnExchange(body, LastReply);
    return;
  }
  LastAccepted = opcode;
  Rcx.RefuseDownloads = Faults.RefuseDownload;
  LastReply.clear();
  if (std::optional<TBytes> payload = Rcx.Execute(body)) {
    LastReply.push_back(RcxFrame::ReplyOpcode(opcode));
    LastReply.insert(LastReply.end(), payload->begin(), payload->end());
    SendFrame(LastReply, at + Rcx.ProcessingTime(body));
  }
  if (OnExchange) OnExchange(body, LastReply);
}

void TSimBrick::SendFrame(const TBytes& body, TSimTime at) {
  if (Faults.DropReplies != 0) {
    if (Faults.DropReplies > 0) --Faults.DropReplies;
    return;
  }
  const TSimTime start = at + ReplyGap + Faults.ReplyDelay;
  for (uint8_t byte : RcxFrame::EncodePacket(body)) {
    ++BytesOut;
    TSimTime due = start;
    if (Pacing) {
      due = std::max(start, OutputFree) + kByteTime;
      OutputFree = due;
    }
    Schedule(due, byte);
    BrickSendsUntil = std::max(BrickSendsUntil, due);
  }
}

void TSimBrick::HostLeft() {
  Reader.Reset();
  Output.clear();
  InputFree = OutputFree = Line;  // what was still on the wire for the old host is gone with it
  BrickSendsUntil = std::min(BrickSendsUntil, Line);
}

TBytes TSimBrick::TakeOutput() {
  TBytes bytes;
  const auto end = Output.upper_bound(Line);
  for (auto it = Output.begin(); it != end; ++it) bytes.push_back(it->second);
  Output.erase(Output.begin(), end);
  return bytes;
}

std::optional<TSimTime> TSimBrick::NextOutputAt() const {
  if (Output.empty()) return std::nullopt;
  return Output.begin()->first;
}

TBytes TSimBrick::Exchange(const TBytes& bytes, TSimTime wait) {
  Receive(bytes);
  Advance(wait);
  return TakeOutput();
}
