#pragma once
// The brick control with the link session over it, and the devices of its ports when the control
// is the tower driver: what the program entry builds and hands to the window.

#include <QString>
#include <memory>

#include "link/link_session.h"
#include "link/spirit.h"
#include "link/tower_ports.h"

struct TBrickLink {
  std::shared_ptr<TTowerPorts> Ports;      // none for a control that needs no devices
  std::unique_ptr<TSpirit> Spirit;
  std::unique_ptr<TLinkSession> Session;

  // A control handed in (a test's, the bench's). Its owner forwards the control's download-done
  // event to the session, so that an error in its handler reaches the owner's report.
  explicit TBrickLink(std::unique_ptr<TSpirit> spirit, std::shared_ptr<TTowerPorts> ports = nullptr);
  // The real tower driver, whose port 1 is towerDevice when one is named.
  static std::unique_ptr<TBrickLink> Tower(const QString& towerDevice);
};
