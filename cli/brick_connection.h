#pragma once
// The command line's way to the brick. A command that asks the brick one thing opens the tower
// and sends one Alive before its own request, as quick as a host can be; "alive" and the window
// run the whole link test instead. Every failure is said with its reason.

#include <QString>
#include <memory>

#include "driver/brick_link.h"

// The tower the run was pointed at.
struct TTowerRequest {
  QString Device;      // the chosen device ("" when none was chosen anywhere)
  bool Named = false;  // given by --tower or KELVARO_TOWER: that device alone is tried
};

// The tower driver on the chosen device (or the machine's ports), with the link session, and the
// command line's ways of reaching the brick through them.
struct TBrickConnection : TBrickLink {
  explicit TBrickConnection(const TTowerRequest& tower);

  // The ports in turn until one opens and the brick answers one Alive; false when none did, each
  // port's reason said.
  bool Connect();
  // The link test; false when it did not pass, its failed lines said with their reasons.
  bool Test();
  // A brick that answered the Alive and then not its request: what to do when that is because it
  // has no firmware, else "".
  QString AdviceAfterSilence();

 private:
  explicit TBrickConnection(std::shared_ptr<TTowerPorts> ports);
  QString TryPort(int16_t port);
  void SayWhereToLook();
};
