#pragma once
// A brick control for the window's tests: by default no tower answers on any port, so no serial
// port is ever touched; with Answering set, tower and brick answer every call. Every call is logged.

#include <QStringList>

#include "link/spirit.h"

class TWindowTestSpirit : public TSpirit {
 public:
  bool Answering = false;  // tower and brick answer
  QStringList Calls;       // every call with its arguments, e.g. "PBTxPower(1)"
  QString RaiseOn;         // the operation that raises a control error (after being logged)
  int16_t Port = 1;

  int16_t ComPortNo() const override { return Port; }
  void SetComPortNo(int16_t port) override { Port = port; }
  bool OpenPort() override { Record("OpenPort"); return Answering; }
  bool CheckCabling() override { Record("CheckCabling"); return Answering; }
  bool CheckTower() override { Record("CheckTower"); return Answering; }
  bool PBAlive() override { Record("PBAlive"); return Answering; }
  int16_t BatteryLevel() override { Record("BatteryLevel"); return 9000; }
  bool PBTxPower(int16_t range) override { Record("PBTxPower", range); return Answering; }
  bool ClosePort() override { Record("ClosePort"); return true; }

  bool On(const QString& motors) override { Record("On", motors); return true; }
  bool Off(const QString& motors) override { Record("Off", motors); return true; }
  bool Float(const QString& motors) override { Record("Float", motors); return true; }
  bool SetFwd(const QString& motors) override { Record("SetFwd", motors); return true; }
  bool SetRwd(const QString& motors) override { Record("SetRwd", motors); return true; }
  bool AlterDir(const QString& motors) override { Record("AlterDir", motors); return true; }
  bool SetPower(const QString& motors, int16_t source, int16_t number) override { Record("SetPower", motors, source, number); return true; }
  bool If(int16_t source1, int16_t number1, int16_t op, int16_t source2, int16_t number2) override { Record("If", source1, number1, op, source2, number2); return true; }
  bool While(int16_t source1, int16_t number1, int16_t op, int16_t source2, int16_t number2) override { Record("While", source1, number1, op, source2, number2); return true; }
  bool SetEvent(int16_t source, int16_t number, int16_t time) override { Record("SetEvent", source, number, time); return true; }
  bool SetVar(int16_t variable, int16_t source, int16_t number) override { Record("SetVar", variable, source, number); return true; }
  bool SumVar(int16_t variable, int16_t source, int16_t number) override { Record("SumVar", variable, source, number); return true; }
  bool SubVar(int16_t variable, int16_t source, int16_t number) override { Record("SubVar", variable, source, number); return true; }
  bool DivVar(int16_t variable, int16_t source, int16_t number) override { Record("DivVar", variable, source, number); return true; }
  bool MulVar(int16_t variable, int16_t source, int16_t number) override { Record("MulVar", variable, source, number); return true; }
  bool SgnVar(int16_t variable, int16_t source, int16_t number) override { Record("SgnVar", variable, source, number); return true; }
  bool AbsVar(int16_t variable, int16_t source, int16_t number) override { Record("AbsVar", variable, source, number); return true; }
  bool AndVar(int16_t variable, int16_t source, int16_t number) override { Record("AndVar", variable, source, number); return true; }
  bool OrVar(int16_t variable, int16_t source, int16_t number) override { Record("OrVar", variable, source, number); return true; }
  bool SetSensorMode(int16_t sensor, int16_t mode, int16_t slope) override { Record("SetSensorMode", sensor, mode, slope); return true; }
  bool ClearEvent(int16_t source, int16_t number) override { Record("ClearEvent", source, number); return true; }
  bool Loop(int16_t source, int16_t number) override { Record("Loop", source, number); return true; }
  bool Wait(int16_t source, int16_t number) override { Record("Wait", source, number); return true; }
  bool DatalogNext(int16_t source, int16_t number) override { Record("DatalogNext", source, number); return true; }
  bool SelectDisplay(int16_t source, int16_t number) override { Record("SelectDisplay", source, number); return true; }
  bool SendPBMessage(int16_t source, int16_t number) override { Record("SendPBMessage", source, number); return true; }
  bool SetSensorType(int16_t sensor, int16_t type) override { Record("SetSensorType", sensor, type); return true; }
  bool PlayTone(int16_t frequency, int16_t time) override { Record("PlayTone", frequency, time); return true; }
  bool SetWatch(int16_t hours, int16_t minutes) override { Record("SetWatch", hours, minutes); return true; }
  bool SetRetransmitRetries(int16_t immediate, int16_t download) override { Record("SetRetransmitRetries", immediate, download); return true; }
  int16_t Poll(int16_t source, int16_t number) override { Record("Poll", source, number); return 0; }
  QVariant UploadDatalog(int16_t from, int16_t size) override { Record("UploadDatalog", from, size); return {}; }
  bool BeginOfTask(int16_t task) override { Record("BeginOfTask", task); return true; }
  bool DeleteTask(int16_t task) override { Record("DeleteTask", task); return true; }
  bool StartTask(int16_t task) override { Record("StartTask", task); return true; }
  bool StopTask(int16_t task) override { Record("StopTask", task); return true; }
  bool BeginOfSub(int16_t sub) override { Record("BeginOfSub", sub); return true; }
  bool DeleteSub(int16_t sub) override { Record("DeleteSub", sub); return true; }
  bool Gosub(int16_t sub) override { Record("Gosub", sub); return true; }
  bool ClearSensorValue(int16_t sensor) override { Record("ClearSensorValue", sensor); return true; }
  bool PlaySystemSound(int16_t sound) override { Record("PlaySystemSound", sound); return true; }
  bool ClearTimer(int16_t timer) override { Record("ClearTimer", timer); return true; }
  bool PBPowerDownTime(int16_t minutes) override { Record("PBPowerDownTime", minutes); return true; }
  bool SelectPrgm(int16_t slot) override { Record("SelectPrgm", slot); return true; }
  bool SetDatalog(int16_t size) override { Record("SetDatalog", size); return true; }
  bool Endloop() override { Record("Endloop"); return true; }
  bool Endwhile() override { Record("Endwhile"); return true; }
  bool Endif() override { Record("Endif"); return true; }
  bool Else() override { Record("Else"); return true; }
  bool DeleteAllTasks() override { Record("DeleteAllTasks"); return true; }
  bool DeleteAllSubs() override { Record("DeleteAllSubs"); return true; }
  bool StopAllTasks() override { Record("StopAllTasks"); return true; }
  int16_t Endoftask() override { Record("Endoftask"); return 0; }
  int16_t EndofSub() override { Record("EndofSub"); return 0; }

 private:
  template <class... T>
  void Record(const char* name, const T&... args) {
    QStringList texts;
    ((texts << Text(args)), ...);
    Calls << QString("%1(%2)").arg(name, texts.join(u','));
    if (RaiseOn == name) throw TSpiritError("Tower not responding");
  }
  static QString Text(const QString& text) { return text; }
  static QString Text(int16_t value) { return QString::number(value); }
};
