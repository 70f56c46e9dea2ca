#pragma once
// A brick control that finds no tower: every port operation is false and every other operation is
// not carried out, so the link test fails and the program starts normally with "OnLine" clear.

#include "link/spirit.h"

class TNoTowerSpirit : public TSpirit {
 public:
  using TSpirit::TSpirit;

  int16_t ComPortNo() const override { return Port; }
  void SetComPortNo(int16_t port) override { Port = port; }

  bool On(const QString&) override { return false; }
  bool Off(const QString&) override { return false; }
  bool Float(const QString&) override { return false; }
  bool SetFwd(const QString&) override { return false; }
  bool SetRwd(const QString&) override { return false; }
  bool AlterDir(const QString&) override { return false; }
  bool SetPower(const QString&, int16_t, int16_t) override { return false; }
  bool If(int16_t, int16_t, int16_t, int16_t, int16_t) override { return false; }
  bool While(int16_t, int16_t, int16_t, int16_t, int16_t) override { return false; }
  bool SetEvent(int16_t, int16_t, int16_t) override { return false; }
  bool SetVar(int16_t, int16_t, int16_t) override { return false; }
  bool SumVar(int16_t, int16_t, int16_t) override { return false; }
  bool SubVar(int16_t, int16_t, int16_t) override { return false; }
  bool DivVar(int16_t, int16_t, int16_t) override { return false; }
  bool MulVar(int16_t, int16_t, int16_t) override { return false; }
  bool SgnVar(int16_t, int16_t, int16_t) override { return false; }
  bool AbsVar(int16_t, int16_t, int16_t) override { return false; }
  bool AndVar(int16_t, int16_t, int16_t) override { return false; }
  bool OrVar(int16_t, int16_t, int16_t) override { return false; }
  bool SetSensorMode(int16_t, int16_t, int16_t) override { return false; }
  bool ClearEvent(int16_t, int16_t) override { return false; }
  bool Loop(int16_t, int16_t) override { return false; }
  bool Wait(int16_t, int16_t) override { return false; }
  bool DatalogNext(int16_t, int16_t) override { return false; }
  bool SelectDisplay(int16_t, int16_t) override { return false; }
  bool SendPBMessage(int16_t, int16_t) override { return false; }
  bool SetSensorType(int16_t, int16_t) override { return false; }
  bool PlayTone(int16_t, int16_t) override { return false; }
  bool SetWatch(int16_t, int16_t) override { return false; }
  bool SetRetransmitRetries(int16_t, int16_t) override { return false; }
  // A value cannot be read without a tower: the call fails as on a closed port.
  int16_t Poll(int16_t, int16_t) override;
  QVariant UploadDatalog(int16_t, int16_t) override { return {}; }
  bool BeginOfTask(int16_t) override { return false; }
  bool DeleteTask(int16_t) override { return false; }
  bool StartTask(int16_t) override { return false; }
  bool StopTask(int16_t) override { return false; }
  bool BeginOfSub(int16_t) override { return false; }
  bool DeleteSub(int16_t) override { return false; }
  bool Gosub(int16_t) override { return false; }
  bool ClearSensorValue(int16_t) override { return false; }
  bool PlaySystemSound(int16_t) override { return false; }
  bool ClearTimer(int16_t) override { return false; }
  bool PBPowerDownTime(int16_t) override { return false; }
  bool SelectPrgm(int16_t) override { return false; }
  bool SetDatalog(int16_t) override { return false; }
  bool PBTxPower(int16_t) override { return false; }
  bool Endloop() override { return false; }
  bool Endwhile() override { return false; }
  bool Endif() override { return false; }
  bool Else() override { return false; }
  bool DeleteAllTasks() override { return false; }
  bool DeleteAllSubs() override { return false; }
  bool StopAllTasks() override { return false; }
  bool OpenPort() override { return false; }
  bool CheckCabling() override { return false; }
  bool CheckTower() override { return false; }
  bool PBAlive() override { return false; }
  bool ClosePort() override { return false; }
  int16_t Endoftask() override { return 0; }
  int16_t EndofSub() override { return 0; }
  int16_t BatteryLevel() override { return 0; }
  QString PortDiagnostic() const override;

 private:
  int16_t Port = 1;
};
