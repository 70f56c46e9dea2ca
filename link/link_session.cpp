#include "link/link_session.h"

#include <QCoreApplication>
#include <algorithm>

#include "link/firmware_advice.h"
#include "base/on_exit.h"
#include "link/send_program.h"

TLinkSession::TLinkSession(TSpirit& spirit, std::shared_ptr<TTowerPorts> ports, QObject* parent)
    : QObject(parent), Spirit(spirit), Ports(std::move(ports)) {
  Timer1.setInterval(Kelvaro::WatchdogInterval);
  Timer2.setInterval(Kelvaro::RearmInterval);
}

TLinkTestResult TLinkSession::TestLink() {
  for (QStringList& reasons : Reasons) reasons.clear();
  FirmwareAdvice.clear();
  emit LinesCleared();
  TLinkTestResult result;
  if (LinkBusy) {
    result.Occupied = true;
    return result;
  }
  LinkBusy = true;
  TOnExit done([this] { LinkBusy = false; });
  try {
    Spirit.BeginUserAction();
    if (Ports) Ports->Enumerate();
    for (int16_t port = 1; port <= TTowerPorts::kPortCount && !result.Passed; ++port) {
      QCoreApplication::processEvents();  // the lines repaint; other handlers find LinkBusy set
      result.Passed = Calls.Run([&] { return TryPort(port); });
    }
    if (result.Passed) result.Passed = Calls.Run([this] { return CheckTowerAndRcx(); });
  } catch (const TSpiritError& error) {
    result.Passed = false;
    result.ControlError = QString::fromUtf8(error.what());
  }
  return result;
}

// One port of the link test: the port opens and the tower answers on it.
bool TLinkSession::TryPort(int16_t port) {
  Spirit.SetComPortNo(port);
  TLinkLine failed;
  QString text;
  if (!Spirit.OpenPort()) {
    failed = TLinkLine::Com;
    text = "Port Com not ready";
  } else if (!Spirit.CheckCabling()) {
    failed = TLinkLine::Cabling;
    text = "Hardware FAIL! Please control the cabling.";
  } else {
    Show(TLinkLine::Com, "Port Com " + QString::number(port) + " Ready", true);
    Show(TLinkLine::Cabling, "Hardware cabling OK", true);
    return true;
  }
  // Why each port failed (device and system reason) lets the user mend the set-up.
  const QString why = Spirit.PortDiagnostic();
  if (!why.isEmpty()) Reasons[size_t(failed)] << why;
  Show(failed, text, false);
  return false;
}

// The rest of the test once a port and the tower answered: tower hardware, RCX, battery.
bool TLinkSession::CheckTowerAndRcx() {
  if (!Spirit.CheckTower()) {
    Show(TLinkLine::Hardware, "Tower H/W-Fail or T-battery problem.", false);
    return false;
  }
  Show(TLinkLine::Hardware, "Tower hardware and battery OK", true);
  if (!Spirit.PBAlive()) {
    Show(TLinkLine::PBAlive, "RCX Not Activated", false);
    return false;
  }
  Show(TLinkLine::PBAlive, "RCX-Activated", true);
  // A brick without firmware still answers Alive from its ROM; whether the ROM reads the battery is
  // not known, so it is not asked (a request without an answer would end the test as a failure).
  FirmwareAdvice = MissingFirmwareAdvice(Spirit);
  if (!FirmwareAdvice.isEmpty()) {
    Show(TLinkLine::PBAlive, "RCX-Activated", true, FirmwareAdvice);
    return true;
  }
  Show(TLinkLine::PBPower, QString::number(Spirit.BatteryLevel()) + " mV", true);
  return true;
}

void TLinkSession::Show(TLinkLine line, const QString& text, bool passed, const QString& note) {
  QStringList& reasons = Reasons[size_t(line)];
  if (passed) reasons.clear();
  emit LineShown(line, text, passed, passed ? note : reasons.join(u'\n'));
}

void TLinkSession::PauseWatchdog() {
  Timer1.stop();
  Timer2.stop();
}

void TLinkSession::Rearm() {
  Timer2.stop();
  Timer1.start();
}

bool TLinkSession::HoldLink() {
  if (LinkBusy) return false;
  PauseWatchdog();
  LinkBusy = true;
  return true;
}

void TLinkSession::ReleaseLink() {
  LinkBusy = false;
  Timer2.start();
}

void TLinkSession::BeginSend() {
  LinkBusy = true;
  StopSending = false;
  DownloadsDone = 0;
  DownloadsFailed = 0;
  LastDownloadError = 0;
  Spirit.BeginUserAction();
}

// A download-done event may arrive inside any call. A transfer error sets StopSending; a send
// started inside a call (while the error box was open) takes over, and this one must not go on
// nor overwrite the "Downloaded" that the later send left.
TSendEnd TLinkSession::SendRecords(const TCommandList& program) {
  const int run = ++SendRun;
  const int count = std::clamp(program.CommandCount, 0, MaxCommandRecords);
  for (int i = 0; i < count; ++i) {
    if (run != SendRun) return TSendEnd::TakenOver;
    if (StopSending) {
      emit DownloadedChanged(false);
      return TSendEnd::Stopped;
    }
    emit RecordSending(i, count);
    Calls.Run([&] { SendRecord(Spirit, program.CommandList[i]); });
  }
  return run == SendRun ? TSendEnd::AllSent : TSendEnd::TakenOver;
}

void TLinkSession::DownloadDone(int16_t ErrorCode, int16_t DownloadNo) {
  if (StopSending) {
    emit DownloadedChanged(false);
    LinkBusy = false;
    return;
  }
  if (ErrorCode == 0) {
    ++DownloadsDone;
    emit DownloadedChanged(true);
    // The event may come inside a call: the sound then goes out once that call is over.
    Calls.RunWhenFree([this] { Spirit.PlaySystemSound(2); });
    return;
  }
  ++DownloadsFailed;
  LastDownloadError = ErrorCode;
  emit DownloadedChanged(false);
  LinkBusy = false;
  StopSending = true;
  emit TransferFailed(ErrorCode, DownloadNo);
}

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
