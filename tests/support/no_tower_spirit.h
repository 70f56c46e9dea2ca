#pragma once
// A brick control that finds no tower: every port operation is false and every other operation is
// not carried out, so the link test fails and the program starts normally with "OnLine" clear.

#include "link/spirit.h"

class TNoTowerSpirit : public TSpirit {
 public:
  using TSpirit::TSpirit;

  int16_t ComPortNo() const override { return Port; }
  QString PortDiagnostic() const override {
    return QStringLiteral("COM%1: this build has no tower driver, so no port can be opened.").arg(Port);
  }

 protected:
  // A value cannot be read without a tower: Poll fails as on a closed port.
  TSpiritAnswer Carry(const TSpiritCall& call) override {
    if (call.Op == TSpiritOp::SetComPortNo) Port = call.Numbers[0];
    if (call.Op == TSpiritOp::Poll) throw TSpiritError("No tower is connected.");
    return {};
  }

 private:
  int16_t Port = 1;
};
