// Polling, the autopoll loop, setting a variable and the range, for the link session.

#include "base/on_exit.h"
#include "link/link_session.h"
#include "link/poll_tables.h"

std::optional<int16_t> TLinkSession::Poll(int16_t source, int16_t number) {
  PollRunning = true;
  TOnExit done([this] { PollRunning = false; });
  try {
    Spirit.BeginUserAction();
    return Calls.Run([&] { return Spirit.Poll(source, number); });
  } catch (const TSpiritError&) {
    return std::nullopt;
  }
}

std::optional<int16_t> TLinkSession::PollChosen() {
  return Poll(static_cast<int16_t>(PollSource), static_cast<int16_t>(PollNumber));
}

// The link stays held while chosen() and shown() run, so that a box they open finds the link taken.
TPollOnceResult TLinkSession::PollOnce(const std::function<bool()>& chosen,
                                       const std::function<void(const TPollOnceResult&)>& shown) {
  TPollOnceResult result;
  if (!HoldLink()) {
    shown(result);
    return result;
  }
  TOnExit release([this] { ReleaseLink(); });
  result.End = TPollEnd::NotChosen;
  if (chosen()) {
    const std::optional<int16_t> value = PollChosen();
    result = value ? TPollOnceResult{TPollEnd::Polled, *value} : TPollOnceResult{TPollEnd::Failed};
  }
  shown(result);
  return result;
}

TAutopollStart TLinkSession::BeginAutopoll() {
  if (LinkBusy) return TAutopollStart::Occupied;
  if (!TestLink().Passed) return TAutopollStart::LinkDown;
  return StartAutopoll() ? TAutopollStart::Started : TAutopollStart::Occupied;
}

void TLinkSession::SetPollInterval(int interval) { Timer3.setInterval(interval); }

bool TLinkSession::StartAutopoll() {
  if (!HoldLink()) return false;
  AutopollOn = true;
  Timer3.start();
  return true;
}

void TLinkSession::StopAutopoll() {
  if (!AutopollOn) return;
  AutopollOn = false;
  Timer3.stop();
  ReleaseLink();
  emit AutopollStopped();
}

// A tick that falls due during a call is dropped, not queued: the next one polls.
void TLinkSession::Timer3Timer() {
  if (!AutopollOn || PollRunning || Calls.Busy()) return;
  if (const std::optional<int16_t> value = PollChosen()) {
    emit AutopollValue(*value);
    return;
  }
  Timer3.stop();
  emit AutopollFailed();
  StopAutopoll();
}

// A control that raises instead of answering false counts as a refusal: the user sees the
// warning of a transmission that did not work, not the general error report.
bool TLinkSession::SetVar(int16_t variable, int16_t value) {
  try {
    Spirit.BeginUserAction();
    return Calls.Run([&] { return Spirit.SetVar(variable, 2, value); });  // 2: the constant source, CON
  } catch (const TSpiritError&) {
    return false;
  }
}

TSetVarEnd TLinkSession::SetChosenVar(const std::function<bool()>& chosen, const QString& entry) {
  if (!chosen()) return TSetVarEnd::NotChosen;
  if (PollSource != 0) return TSetVarEnd::NoVariable;
  int32_t value = 0;
  if (!TextToInteger(entry, value)) return TSetVarEnd::BadEntry;
  if (!SetVar(static_cast<int16_t>(PollNumber), static_cast<int16_t>(value))) return TSetVarEnd::NotTaken;
  return TSetVarEnd::Set;
}

bool TLinkSession::SetRange(int16_t range) {
  return Calls.Run([this, range] { return Spirit.PBTxPower(range); });
}

std::optional<bool> TLinkSession::ChooseRange(int16_t range) {
  if (!TestLink().Passed) return std::nullopt;
  return SetRange(range);
}
