#include "tower/tower_line.h"

#include "tower/serial_line.h"
#include "tower/usb_tower_line.h"
#include "tower/usb_towers.h"

std::unique_ptr<TTowerLine> MakeTowerLine(const QString& device) {
  if (UsesUsbLine(device)) return std::make_unique<TUsbTowerLine>();
  return std::make_unique<TSerialLine>();
}
