#include "cli/brick_connection.h"

#include "driver/tower_spirit.h"

#include <QStringList>

#include "cli/cli_messages.h"
#include "link/firmware_advice.h"

namespace {

const char* const NoRcxAnswered =
    "no RCX answered: check the tower's device (--tower DEVICE), that the RCX is on and in range";

}  // namespace

TBrickConnection::TBrickConnection(const TTowerRequest& tower)
    : TBrickConnection(std::make_shared<TTowerPorts>(
          tower.Device,
          tower.Named ? TTowerPorts::TDescribe{} : TTowerPorts::TDescribe(TTowerPorts::DevicesInPortOrder))) {}

TBrickConnection::TBrickConnection(std::shared_ptr<TTowerPorts> ports) : TBrickLink(MakeTowerSpirit(ports), ports) {}

bool TBrickConnection::Connect() {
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
  SayWhereToLook();
  return false;
}

// A chosen device's reason names it and what to mend (another program holds it, no echo there):
// a hint to check the device would send the user looking for another one.
void TBrickConnection::SayWhereToLook() {
  if (Ports->Chosen().isEmpty()) Say(NoRcxAnswered);
}

// The port opens and the brick answers; else why not. The tower's line says whether it was the
// tower or the brick that stayed silent.
QString TBrickConnection::TryPort(int16_t port) {
  Spirit->SetComPortNo(port);
  if (!Spirit->OpenPort()) return QStringLiteral("Port Com not ready: ") + Spirit->PortDiagnostic();
  if (Spirit->PBAlive()) return {};
  const QString why = Spirit->PortDiagnostic();
  return why.isEmpty() ? QStringLiteral("RCX Not Activated on %1").arg(Ports->Device(port)) : why;
}

// The failed lines with their ports' reasons in port order: the chosen device's comes first.
bool TBrickConnection::Test() {
  const TLinkTestResult result = Session->TestLink();
  if (result.Passed) return true;
  for (const QString& failure : result.Failures) Say(failure);
  Say(result.ControlError);
  SayWhereToLook();
  return false;
}

// The request found the brick silent; the versions request is a new action and goes out again.
QString TBrickConnection::AdviceAfterSilence() {
  Spirit->BeginUserAction();
  try {
    return MissingFirmwareAdvice(*Spirit);
  } catch (const TSpiritError&) {
    return {};
  }
}
