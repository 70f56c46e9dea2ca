#include "link/no_tower_spirit.h"

int16_t TNoTowerSpirit::Poll(int16_t, int16_t) { throw TSpiritError("No tower is connected."); }

QString TNoTowerSpirit::PortDiagnostic() const {
  return QStringLiteral("COM%1: this build has no tower driver, so no port can be opened.").arg(Port);
}
