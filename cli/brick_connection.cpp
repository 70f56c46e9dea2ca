#include "cli/brick_connection.h"

#include <QStringList>
#include <map>

#include "cli/cli_messages.h"
#include "link/firmware_advice.h"

namespace {

const char* const NoRcxAnswered =
    "no RCX answered: check the tower's device (--tower DEVICE), that the RCX is on and in range";

}  // namespace

TBrickLink::TBrickLink(const TTowerRequest& tower)
    : Ports(std::make_shared<TTowerPorts>(tower.Device, tower.Named ? TTowerPorts::TDescribe{}
                                                                     : TTowerPorts::TDescribe(TTowerPorts::DevicesInPortOrder))),
      Spirit(MakeTowerSpirit(Ports)),
      Session(std::make_unique<TLinkSession>(*Spirit, Ports)),
      Named(tower.Named) {
  QObject::connect(Spirit.get(), &TSpirit::OnDownloadDone, Session.get(), &TLinkSession::DownloadDone);
}

bool TBrickLink::Connect() {
  Spirit->BeginUserAction();
  Ports->Enumerate();
  QStringList reasons;
  for (int16_t port = 1; port <= Ports->Ports().size(); ++port) {
    const QString reason = TryPort(port);
    if (reason.isEmpty()) return true;
    reasons << reason;
  }
  if (reasons.isEmpty())
    reasons << QStringLiteral("no tower: this machine shows no serial device; name the tower's with --tower DEVICE");
  for (const QString& reason : reasons) Say(reason);
  if (!Named) Say(NoRcxAnswered);
  return false;
}

// The port opens and the brick answers; else why not. The tower's line says whether it was the
// tower or the brick that stayed silent.
QString TBrickLink::TryPort(int16_t port) {
  Spirit->SetComPortNo(port);
  if (!Spirit->OpenPort()) return QStringLiteral("Port Com not ready: ") + Spirit->PortDiagnostic();
  if (Spirit->PBAlive()) return {};
  const QString why = Spirit->PortDiagnostic();
  return why.isEmpty() ? QStringLiteral("RCX Not Activated on %1").arg(Ports->Device(port)) : why;
}

bool TBrickLink::Test() {
  std::map<TLinkLine, std::pair<QString, QString>> failed;  // line: its text, the reasons
  QObject::connect(Session.get(), &TLinkSession::LineShown, Session.get(),
                   [&failed](TLinkLine line, const QString& text, bool passed, const QString& why) {
                     if (passed)
                       failed.erase(line);
                     else
                       failed[line] = {text, why};
                   });
  const TLinkTestResult result = Session->TestLink();
  QObject::disconnect(Session.get(), &TLinkSession::LineShown, nullptr, nullptr);
  if (result.Passed) return true;
  for (const auto& [line, failure] : failed) {
    const QStringList reasons = failure.second.split(u'\n', Qt::SkipEmptyParts);
    if (reasons.isEmpty()) Say(failure.first);
    for (const QString& reason : reasons) Say(failure.first + ": " + reason);
  }
  Say(result.ControlError);
  Say(NoRcxAnswered);
  return false;
}

// The request found the brick silent; the versions request is a new action and goes out again.
QString TBrickLink::AdviceAfterSilence() {
  Spirit->BeginUserAction();
  try {
    return MissingFirmwareAdvice(*Spirit);
  } catch (const TSpiritError&) {
    return {};
  }
}
