#pragma once
// The command line's way to the brick. A command that asks the brick one thing opens the tower
// and sends one Alive before its own request, as quick as a host can be; "alive" and the window
// run the whole link test instead. Every failure is said with its reason.

#include <QString>
#include <memory>

#include "link/link_session.h"
#include "link/tower_ports.h"

// The tower the run was pointed at.
struct TTowerRequest {
  QString Device;      // the chosen device ("" when none was chosen anywhere)
  bool Named = false;  // given by --tower or KELVARO_TOWER: that device alone is tried
};

// The tower driver on the chosen device (or the machine's ports), with the link session.
struct TBrickLink {
  std::shared_ptr<TTowerPorts> Ports;
  std::unique_ptr<TSpirit> Spirit;
  std::unique_ptr<TLinkSession> Session;

  explicit TBrickLink(const TTowerRequest& tower);

  // The ports in turn until one opens and the brick answers one Alive; false when none did, each
  // port's reason said.
  bool Connect();
  // The link test; false when it did not pass, its failed lines said with their reasons.
  bool Test();
  // A brick that answered the Alive and then not its request: what to do when that is because it
  // has no firmware, else "".
  QString AdviceAfterSilence();

 private:
  QString TryPort(int16_t port);
  void SayWhereToLook();
};
