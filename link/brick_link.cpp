#include "link/brick_link.h"

TBrickLink::TBrickLink(std::unique_ptr<TSpirit> spirit, std::shared_ptr<TTowerPorts> ports)
    : Ports(std::move(ports)), Spirit(std::move(spirit)), Session(std::make_unique<TLinkSession>(*Spirit, Ports)) {}

std::unique_ptr<TBrickLink> TBrickLink::Tower(const QString& towerDevice) {
  auto ports = std::make_shared<TTowerPorts>(towerDevice);
  return std::make_unique<TBrickLink>(MakeTowerSpirit(ports), ports);
}
