#pragma once
// The calls every tower line must carry alike, serial or USB: the tower and the brick answer, the
// battery reads what the brick holds, the transmit range reaches it, and nothing is left wrong.

#include <QTest>

#include "driver/tower_spirit.h"
#include "sim/sim_brick.h"

template <class TBrickSide>
void CheckTowerAndBrick(TTowerSpirit& spirit, TBrickSide& brick) {
  QVERIFY(spirit.CheckTower());
  QVERIFY(spirit.PBAlive());
  brick.WithBrick([](TSimBrick& b) { b.Rcx.BatteryMillivolts = 8123; });
  QCOMPARE(spirit.BatteryLevel(), int16_t(8123));
  QVERIFY(spirit.PBTxPower(1));
  QCOMPARE(brick.WithBrick([](TSimBrick& b) { return b.Rcx.TransmitRange; }), uint8_t(1));
  QCOMPARE(spirit.PortDiagnostic(), QString());
}
