#pragma once
// The devices behind the link test's ports 1 to 4: the device the user chose is port 1, the
// machine's serial devices in their order fill the remaining ports. The machine is asked once per
// link test, not once per port.

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "tower/serial_ports.h"

class TTowerPorts {
 public:
  using TDescribe = std::function<QList<TPortInfo>()>;
  static constexpr int kPortCount = 4;

  // chosen: the device named by the user ("" for none); describe: the machine's candidate devices.
  explicit TTowerPorts(QString chosen = {}, TDescribe describe = DevicesInPortOrder);

  // The candidate devices in port order, their paths only: the link test needs no more, and what
  // is known of each device (Qt's port list, the processes holding it) is asked by what shows it.
  static QList<TPortInfo> DevicesInPortOrder();

  // Asks the machine for its devices again and deals out the ports.
  void Enumerate();
  // The device of port 1 to 4 as last dealt out, "" when there is no such port.
  QString Device(int port) const;
  // The ports as last dealt out (at most four), with what the describe function told of each.
  const QList<TPortInfo>& Ports() const { return Dealt; }

  const QString& Chosen() const { return ChosenDevice; }
  // A new choice counts from the next link test on.
  void SetChosen(const QString& device) { ChosenDevice = device; }

 private:
  QString ChosenDevice;   // port 1 when not empty
  TDescribe Describe;     // the machine's devices in port order
  QList<TPortInfo> Dealt; // ports 1 to 4 of the last enumeration
};
