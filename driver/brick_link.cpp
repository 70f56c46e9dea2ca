/*
 * Builds the control, its ports and the session as one object; the tower driver and the session
 * share the same ports.
 */
#include "driver/brick_link.h"

#include "driver/tower_spirit.h"

// Members are built in declaration order, so Spirit exists before Session is given *Spirit.
TBrickLink::TBrickLink(std::unique_ptr<TSpirit> spirit, std::shared_ptr<TTowerPorts> ports)
    : Ports(std::move(ports)), Spirit(std::move(spirit)), Session(std::make_unique<TLinkSession>(*Spirit, Ports)) {}

std::unique_ptr<TBrickLink> TBrickLink::Tower(const QString& towerDevice) {
  auto ports = std::make_shared<TTowerPorts>(towerDevice);
  return std::make_unique<TBrickLink>(MakeTowerSpirit(ports), ports);
}

std::unique_ptr<TSpirit> MakeTowerSpirit(std::shared_ptr<TTowerPorts> ports) {
  return std::make_unique<TTowerSpirit>([ports](int port) { return ports->Device(port); });
}
