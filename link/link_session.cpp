#include "link/link_session.h"

#include <QCoreApplication>

#include "base/on_exit.h"
#include "link/firmware_advice.h"

TLinkSession::TLinkSession(TSpirit& spirit, std::shared_ptr<TTowerPorts> ports, QObject* parent)
    : QObject(parent), Spirit(spirit), Ports(std::move(ports)) {
  Timer1.setInterval(Kelvaro::WatchdogInterval);
  Timer2.setInterval(Kelvaro::RearmInterval);
  Timer3.setInterval(Kelvaro::DefaultPollInterval);
  connect(&Timer1, &QTimer::timeout, this, &TLinkSession::WatchdogDue);
  connect(&Timer2, &QTimer::timeout, this, &TLinkSession::Timer2Timer);
  connect(&Timer3, &QTimer::timeout, this, &TLinkSession::Timer3Timer);
  connect(&Spirit, &TSpirit::OnDownloadDone, this, &TLinkSession::DownloadDone);
  // A block's download is one call of many seconds; the wait processes events meanwhile.
  ProgressTimer.setInterval(std::chrono::seconds(1));
  connect(&ProgressTimer, &QTimer::timeout, this, &TLinkSession::ReportProgress);
}

void TLinkSession::SetBusy(bool busy) {
  if (LinkBusy == busy) return;
  LinkBusy = busy;
  emit BusyChanged(busy);
}

// The result goes out once the link is free again, so that a box it opens finds the link free.
TLinkTestResult TLinkSession::TestLink() {
  emit LinkTestStarted();
  const TLinkTestResult result = RunLinkTest();
  emit LinkTestFinished(result);
  return result;
}

TLinkTestResult TLinkSession::RunLinkTest() {
  for (QStringList& reasons : Reasons) reasons.clear();
  Failures.clear();
  Advice.clear();
  emit LinesCleared();
  TLinkTestResult result;
  if (LinkBusy) {
    result.Occupied = true;
    return result;
  }
  SetBusy(true);
  TOnExit done([this] { SetBusy(false); });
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
  if (!result.Passed)
    for (const auto& failure : std::as_const(Failures)) result.Failures << failure.second;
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
  Fail(failed, text, Spirit.PortDiagnostic());
  return false;
}

// The rest of the test once a port and the tower answered: tower hardware, RCX, battery.
bool TLinkSession::CheckTowerAndRcx() {
  if (!Spirit.CheckTower()) {
    Fail(TLinkLine::Hardware, "Tower H/W-Fail or T-battery problem.");
    return false;
  }
  Show(TLinkLine::Hardware, "Tower hardware and battery OK", true);
  if (!Spirit.PBAlive()) {
    Fail(TLinkLine::PBAlive, "RCX Not Activated");
    return false;
  }
  Show(TLinkLine::PBAlive, "RCX-Activated", true);
  // A brick without firmware still answers Alive from its ROM; whether the ROM reads the battery is
  // not known, so it is not asked (a request without an answer would end the test as a failure).
  Advice = MissingFirmwareAdvice(Spirit);
  if (!Advice.isEmpty()) {
    Show(TLinkLine::PBAlive, "RCX-Activated", true, Advice);
    return true;
  }
  Show(TLinkLine::PBPower, QString::number(Spirit.BatteryLevel()) + " mV", true);
  return true;
}

void TLinkSession::Show(TLinkLine line, const QString& text, bool passed, const QString& note) {
  QStringList& reasons = Reasons[size_t(line)];
  if (passed) {
    reasons.clear();
    Failures.removeIf([line](const auto& failure) { return failure.first == line; });
  }
  emit LineShown(line, text, passed, passed ? note : reasons.join(u'\n'));
}

// A line failed on the port under test: its reason joins the line's and the test's, in port order.
void TLinkSession::Fail(TLinkLine line, const QString& text, const QString& why) {
  if (!why.isEmpty()) Reasons[size_t(line)] << why;
  Failures.push_back({line, why.isEmpty() ? text : text + ": " + why});
  Show(line, text, false);
}

// Its other trigger may fall due while this test runs; a control error passes on and leaves the
// test done.
bool TLinkSession::StartupLinkTest() {
  if (!StartupPending || LinkBusy || Calls.Busy()) return false;
  TOnExit done([this] { StartupPending = false; });
  if (!TestLink().Passed) return false;
  Calls.Run([this] { return Spirit.PBTxPower(1); });
  return true;
}

void TLinkSession::StartWatchdog() { Timer1.start(); }

void TLinkSession::PauseWatchdog() {
  Timer1.stop();
  Timer2.stop();
}

std::optional<bool> TLinkSession::WatchdogTest() {
  if (Calls.Busy()) return std::nullopt;
  return TestLink().Passed;
}

void TLinkSession::Timer2Timer() {
  Timer2.stop();
  Timer1.start();
}

void TLinkSession::SetWatchdogIntervals(std::chrono::milliseconds watchdog, std::chrono::milliseconds rearm) {
  Timer1.setInterval(watchdog);
  Timer2.setInterval(rearm);
}

bool TLinkSession::HoldLink() {
  if (LinkBusy) return false;
  PauseWatchdog();
  SetBusy(true);
  return true;
}

void TLinkSession::ReleaseLink() {
  SetBusy(false);
  Timer2.start();
}

void TLinkSession::ClosePort() {
  Calls.Run([this] { return Spirit.ClosePort(); });
}
