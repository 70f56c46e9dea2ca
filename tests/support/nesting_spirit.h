#pragma once
// A brick control around another that counts how calls nest: a call that starts while another is
// under way (from a handler run during that call's wait, or from the brick's own event) counts in
// Nested. The window's wait hook, installed on this control, is the one the inner control calls.

#include <functional>
#include <memory>
#include <optional>

#include "base/on_exit.h"
#include "link/spirit.h"

class TNestingSpirit : public TSpirit {
 public:
  explicit TNestingSpirit(std::unique_ptr<TSpirit> inner) : Inner(std::move(inner)) {
    Inner->WhileWaiting = [this] {
      if (WhileWaiting) WhileWaiting();
    };
    connect(Inner.get(), &TSpirit::OnDownloadDone, this, &TSpirit::OnDownloadDone);
  }

  int Depth = 0;   // calls under way
  int Nested = 0;  // calls that started while another was under way
  int Calls = 0;   // calls in all

  int16_t ComPortNo() const override { return Inner->ComPortNo(); }
  QString PortDiagnostic() const override { return Inner->PortDiagnostic(); }
  void BeginUserAction() override { Inner->BeginUserAction(); }

 private:
  // Every operation is counted on its way to the inner control.
  template <class F>
  auto Counted(F&& call) {
    if (Depth > 0) ++Nested;
    ++Depth;
    ++Calls;
    TOnExit leave([this] { --Depth; });
    return call();
  }

 public:
  void SetComPortNo(int16_t port) override {
    return Counted([&] { return Inner->SetComPortNo(port); });
  }
  bool On(const QString& motors) override {
    return Counted([&] { return Inner->On(motors); });
  }
  bool Off(const QString& motors) override {
    return Counted([&] { return Inner->Off(motors); });
  }
  bool Float(const QString& motors) override {
    return Counted([&] { return Inner->Float(motors); });
  }
  bool SetFwd(const QString& motors) override {
    return Counted([&] { return Inner->SetFwd(motors); });
  }
  bool SetRwd(const QString& motors) override {
    return Counted([&] { return Inner->SetRwd(motors); });
  }
  bool AlterDir(const QString& motors) override {
    return Counted([&] { return Inner->AlterDir(motors); });
  }
  bool SetPower(const QString& motors, int16_t source, int16_t number) override {
    return Counted([&] { return Inner->SetPower(motors, source, number); });
  }
  bool If(int16_t source1, int16_t number1, int16_t op, int16_t source2, int16_t number2) override {
    return Counted([&] { return Inner->If(source1, number1, op, source2, number2); });
  }
  bool While(int16_t source1, int16_t number1, int16_t op, int16_t source2, int16_t number2) override {
    return Counted([&] { return Inner->While(source1, number1, op, source2, number2); });
  }
  bool SetEvent(int16_t source, int16_t number, int16_t time) override {
    return Counted([&] { return Inner->SetEvent(source, number, time); });
  }
  bool SetVar(int16_t variable, int16_t source, int16_t number) override {
    return Counted([&] { return Inner->SetVar(variable, source, number); });
  }
  bool SumVar(int16_t variable, int16_t source, int16_t number) override {
    return Counted([&] { return Inner->SumVar(variable, source, number); });
  }
  bool SubVar(int16_t variable, int16_t source, int16_t number) override {
    return Counted([&] { return Inner->SubVar(variable, source, number); });
  }
  bool DivVar(int16_t variable, int16_t source, int16_t number) override {
    return Counted([&] { return Inner->DivVar(variable, source, number); });
  }
  bool MulVar(int16_t variable, int16_t source, int16_t number) override {
    return Counted([&] { return Inner->MulVar(variable, source, number); });
  }
  bool SgnVar(int16_t variable, int16_t source, int16_t number) override {
    return Counted([&] { return Inner->SgnVar(variable, source, number); });
  }
  bool AbsVar(int16_t variable, int16_t source, int16_t number) override {
    return Counted([&] { return Inner->AbsVar(variable, source, number); });
  }
  bool AndVar(int16_t variable, int16_t source, int16_t number) override {
    return Counted([&] { return Inner->AndVar(variable, source, number); });
  }
  bool OrVar(int16_t variable, int16_t source, int16_t number) override {
    return Counted([&] { return Inner->OrVar(variable, source, number); });
  }
  bool SetSensorMode(int16_t sensor, int16_t mode, int16_t slope) override {
    return Counted([&] { return Inner->SetSensorMode(sensor, mode, slope); });
  }
  bool ClearEvent(int16_t source, int16_t number) override {
    return Counted([&] { return Inner->ClearEvent(source, number); });
  }
  bool Loop(int16_t source, int16_t number) override {
    return Counted([&] { return Inner->Loop(source, number); });
  }
  bool Wait(int16_t source, int16_t number) override {
    return Counted([&] { return Inner->Wait(source, number); });
  }
  bool DatalogNext(int16_t source, int16_t number) override {
    return Counted([&] { return Inner->DatalogNext(source, number); });
  }
  bool SelectDisplay(int16_t source, int16_t number) override {
    return Counted([&] { return Inner->SelectDisplay(source, number); });
  }
  bool SendPBMessage(int16_t source, int16_t number) override {
    return Counted([&] { return Inner->SendPBMessage(source, number); });
  }
  bool SetSensorType(int16_t sensor, int16_t type) override {
    return Counted([&] { return Inner->SetSensorType(sensor, type); });
  }
  bool PlayTone(int16_t frequency, int16_t time) override {
    return Counted([&] { return Inner->PlayTone(frequency, time); });
  }
  bool SetWatch(int16_t hours, int16_t minutes) override {
    return Counted([&] { return Inner->SetWatch(hours, minutes); });
  }
  bool SetRetransmitRetries(int16_t immediate, int16_t download) override {
    return Counted([&] { return Inner->SetRetransmitRetries(immediate, download); });
  }
  int16_t Poll(int16_t source, int16_t number) override {
    return Counted([&] { return Inner->Poll(source, number); });
  }
  QVariant UploadDatalog(int16_t from, int16_t size) override {
    return Counted([&] { return Inner->UploadDatalog(from, size); });
  }
  bool BeginOfTask(int16_t task) override {
    return Counted([&] { return Inner->BeginOfTask(task); });
  }
  bool DeleteTask(int16_t task) override {
    return Counted([&] { return Inner->DeleteTask(task); });
  }
  bool StartTask(int16_t task) override {
    return Counted([&] { return Inner->StartTask(task); });
  }
  bool StopTask(int16_t task) override {
    return Counted([&] { return Inner->StopTask(task); });
  }
  bool BeginOfSub(int16_t sub) override {
    return Counted([&] { return Inner->BeginOfSub(sub); });
  }
  bool DeleteSub(int16_t sub) override {
    return Counted([&] { return Inner->DeleteSub(sub); });
  }
  bool Gosub(int16_t sub) override {
    return Counted([&] { return Inner->Gosub(sub); });
  }
  bool ClearSensorValue(int16_t sensor) override {
    return Counted([&] { return Inner->ClearSensorValue(sensor); });
  }
  bool PlaySystemSound(int16_t sound) override {
    return Counted([&] { return Inner->PlaySystemSound(sound); });
  }
  bool ClearTimer(int16_t timer) override {
    return Counted([&] { return Inner->ClearTimer(timer); });
  }
  bool PBPowerDownTime(int16_t minutes) override {
    return Counted([&] { return Inner->PBPowerDownTime(minutes); });
  }
  bool SelectPrgm(int16_t slot) override {
    return Counted([&] { return Inner->SelectPrgm(slot); });
  }
  bool SetDatalog(int16_t size) override {
    return Counted([&] { return Inner->SetDatalog(size); });
  }
  bool PBTxPower(int16_t range) override {
    return Counted([&] { return Inner->PBTxPower(range); });
  }
  bool Endloop() override {
    return Counted([&] { return Inner->Endloop(); });
  }
  bool Endwhile() override {
    return Counted([&] { return Inner->Endwhile(); });
  }
  bool Endif() override {
    return Counted([&] { return Inner->Endif(); });
  }
  bool Else() override {
    return Counted([&] { return Inner->Else(); });
  }
  bool DeleteAllTasks() override {
    return Counted([&] { return Inner->DeleteAllTasks(); });
  }
  bool DeleteAllSubs() override {
    return Counted([&] { return Inner->DeleteAllSubs(); });
  }
  bool StopAllTasks() override {
    return Counted([&] { return Inner->StopAllTasks(); });
  }
  bool OpenPort() override {
    return Counted([&] { return Inner->OpenPort(); });
  }
  bool CheckCabling() override {
    return Counted([&] { return Inner->CheckCabling(); });
  }
  bool CheckTower() override {
    return Counted([&] { return Inner->CheckTower(); });
  }
  bool PBAlive() override {
    return Counted([&] { return Inner->PBAlive(); });
  }
  bool ClosePort() override {
    return Counted([&] { return Inner->ClosePort(); });
  }
  int16_t Endoftask() override {
    return Counted([&] { return Inner->Endoftask(); });
  }
  int16_t EndofSub() override {
    return Counted([&] { return Inner->EndofSub(); });
  }
  int16_t BatteryLevel() override {
    return Counted([&] { return Inner->BatteryLevel(); });
  }

  std::optional<TRcxVersions> ReadVersions() override {
    return Counted([&] { return Inner->ReadVersions(); });
  }
  TFirmwareOutcome DownloadFirmware(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks) override {
    return Counted([&] { return Inner->DownloadFirmware(image, callbacks); });
  }

 private:
  std::unique_ptr<TSpirit> Inner;
};
