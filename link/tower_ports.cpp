#include "link/tower_ports.h"

#include <QFileInfo>

namespace {

// Two names of one device (a symlink and its target) count as one port.
QString SameDevice(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

}  // namespace

TTowerPorts::TTowerPorts(QString chosen, TDescribe describe)
    : ChosenDevice(std::move(chosen)), Describe(std::move(describe)) {}

void TTowerPorts::Enumerate() {
  Dealt.clear();
  const QString chosen = ChosenDevice.isEmpty() ? QString() : SameDevice(ChosenDevice);
  if (!ChosenDevice.isEmpty()) {
    TPortInfo port;
    port.Device = ChosenDevice;
    Dealt << port;
  }
  if (!Describe) return;
  for (const TPortInfo& port : Describe()) {
    if (Dealt.size() == kPortCount) break;
    if (!chosen.isEmpty() && SameDevice(port.Device) == chosen) continue;
    Dealt << port;
  }
}

QList<TPortInfo> TTowerPorts::DevicesInPortOrder() {
  QList<TPortInfo> ports;
  for (const QString& path : SerialDevicePaths()) {
    TPortInfo port;
    port.Device = path;
    ports << port;
  }
  return ports;
}

QString TTowerPorts::Device(int port) const {
  if (port < 1 || port > Dealt.size()) return {};
  return Dealt[port - 1].Device;
}
