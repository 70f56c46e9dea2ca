#pragma once
// The brick control: every operation the program calls on the RCX, with the control's argument
// order and results. A 32-bit value passes its low 16 bits. A call that fails raises TSpiritError
// with the control's message; a false flag means "not carried out". Every operation comes to one
// call of Perform, which holds the call guard and hands the call to the control that derives from
// this class.

#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "compiler/loop_counters.h"
#include "link/firmware.h"
#include "link/memory_map.h"
#include "link/program_plan.h"
#include "link/spirit_ops.h"

class TSpiritError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TSpirit : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~TSpirit() override = default;

  // Download-done code of a program the host itself finds the brick cannot hold: nothing was sent.
  static constexpr int16_t kCannotHold = -3;

  // The tower's serial port 1 to 4; set only by the link test.
  virtual int16_t ComPortNo() const = 0;
  void SetComPortNo(int16_t port) { Perform({TOp::SetComPortNo, {}, {port}}); }

  // Outputs, by motor digits ("0", "02", "012").
  bool On(const QString& motors) { return Flag({TOp::On, motors}); }
  bool Off(const QString& motors) { return Flag({TOp::Off, motors}); }
  bool Float(const QString& motors) { return Flag({TOp::Float, motors}); }
  bool SetFwd(const QString& motors) { return Flag({TOp::SetFwd, motors}); }
  bool SetRwd(const QString& motors) { return Flag({TOp::SetRwd, motors}); }
  bool AlterDir(const QString& motors) { return Flag({TOp::AlterDir, motors}); }
  bool SetPower(const QString& motors, int16_t source, int16_t number) {
    return Flag({TOp::SetPower, motors, {source, number}});
  }

  // Five-operand tests.
  bool If(int16_t source1, int16_t number1, int16_t op, int16_t source2, int16_t number2) {
    return Flag(TOp::If, source1, number1, op, source2, number2);
  }
  bool While(int16_t source1, int16_t number1, int16_t op, int16_t source2, int16_t number2) {
    return Flag(TOp::While, source1, number1, op, source2, number2);
  }

  // Three operands.
  bool SetEvent(int16_t source, int16_t number, int16_t time) { return Flag(TOp::SetEvent, source, number, time); }
  bool SetVar(int16_t variable, int16_t source, int16_t number) { return Flag(TOp::SetVar, variable, source, number); }
  bool SumVar(int16_t variable, int16_t source, int16_t number) { return Flag(TOp::SumVar, variable, source, number); }
  bool SubVar(int16_t variable, int16_t source, int16_t number) { return Flag(TOp::SubVar, variable, source, number); }
  bool DivVar(int16_t variable, int16_t source, int16_t number) { return Flag(TOp::DivVar, variable, source, number); }
  bool MulVar(int16_t variable, int16_t source, int16_t number) { return Flag(TOp::MulVar, variable, source, number); }
  bool SgnVar(int16_t variable, int16_t source, int16_t number) { return Flag(TOp::SgnVar, variable, source, number); }
  bool AbsVar(int16_t variable, int16_t source, int16_t number) { return Flag(TOp::AbsVar, variable, source, number); }
  bool AndVar(int16_t variable, int16_t source, int16_t number) { return Flag(TOp::AndVar, variable, source, number); }
  bool OrVar(int16_t variable, int16_t source, int16_t number) { return Flag(TOp::OrVar, variable, source, number); }
  bool SetSensorMode(int16_t sensor, int16_t mode, int16_t slope) {
    return Flag(TOp::SetSensorMode, sensor, mode, slope);
  }

  // Two operands.
  bool ClearEvent(int16_t source, int16_t number) { return Flag(TOp::ClearEvent, source, number); }
  bool Loop(int16_t source, int16_t number) { return Flag(TOp::Loop, source, number); }
  bool Wait(int16_t source, int16_t number) { return Flag(TOp::Wait, source, number); }
  bool DatalogNext(int16_t source, int16_t number) { return Flag(TOp::DatalogNext, source, number); }
  bool SelectDisplay(int16_t source, int16_t number) { return Flag(TOp::SelectDisplay, source, number); }
  bool SendPBMessage(int16_t source, int16_t number) { return Flag(TOp::SendPBMessage, source, number); }
  bool SetSensorType(int16_t sensor, int16_t type) { return Flag(TOp::SetSensorType, sensor, type); }
  bool PlayTone(int16_t frequency, int16_t time) { return Flag(TOp::PlayTone, frequency, time); }
  bool SetWatch(int16_t hours, int16_t minutes) { return Flag(TOp::SetWatch, hours, minutes); }
  bool SetRetransmitRetries(int16_t immediate, int16_t download) {
    return Flag(TOp::SetRetransmitRetries, immediate, download);
  }
  int16_t Poll(int16_t source, int16_t number) { return Value(TOp::Poll, source, number); }  // the value read
  QVariant UploadDatalog(int16_t from, int16_t size) { return Perform({TOp::UploadDatalog, {}, {from, size}}).Entries; }

  // One operand.
  bool BeginOfTask(int16_t task) { return Flag(TOp::BeginOfTask, task); }
  bool DeleteTask(int16_t task) { return Flag(TOp::DeleteTask, task); }
  bool StartTask(int16_t task) { return Flag(TOp::StartTask, task); }
  bool StopTask(int16_t task) { return Flag(TOp::StopTask, task); }
  bool BeginOfSub(int16_t sub) { return Flag(TOp::BeginOfSub, sub); }
  bool DeleteSub(int16_t sub) { return Flag(TOp::DeleteSub, sub); }
  bool Gosub(int16_t sub) { return Flag(TOp::Gosub, sub); }
  bool ClearSensorValue(int16_t sensor) { return Flag(TOp::ClearSensorValue, sensor); }
  bool PlaySystemSound(int16_t sound) { return Flag(TOp::PlaySystemSound, sound); }
  bool ClearTimer(int16_t timer) { return Flag(TOp::ClearTimer, timer); }
  bool PBPowerDownTime(int16_t minutes) { return Flag(TOp::PBPowerDownTime, minutes); }
  bool SelectPrgm(int16_t slot) { return Flag(TOp::SelectPrgm, slot); }
  bool SetDatalog(int16_t size) { return Flag(TOp::SetDatalog, size); }
  bool PBTxPower(int16_t range) { return Flag(TOp::PBTxPower, range); }  // 0 short, 1 long range

  // No operands.
  bool Endloop() { return Flag(TOp::Endloop); }
  bool Endwhile() { return Flag(TOp::Endwhile); }
  bool Endif() { return Flag(TOp::Endif); }
  bool Else() { return Flag(TOp::Else); }
  bool DeleteAllTasks() { return Flag(TOp::DeleteAllTasks); }
  bool DeleteAllSubs() { return Flag(TOp::DeleteAllSubs); }
  bool StopAllTasks() { return Flag(TOp::StopAllTasks); }
  bool OpenPort() { return Flag(TOp::OpenPort); }
  bool CheckCabling() { return Flag(TOp::CheckCabling); }
  bool CheckTower() { return Flag(TOp::CheckTower); }
  bool PBAlive() { return Flag(TOp::PBAlive); }
  bool ClosePort() { return Flag(TOp::ClosePort); }
  int16_t Endoftask() { return Value(TOp::Endoftask); }
  int16_t EndofSub() { return Value(TOp::EndofSub); }
  int16_t BatteryLevel() { return Value(TOp::BatteryLevel); }  // RCX battery in mV

  // Any of the operations above, as a row of the operation table with its arguments.
  TSpiritAnswer Perform(const TSpiritCall& call);

  // Why the last port operation failed, for the user to mend the set-up ("" when nothing to say):
  // the device path and the system's reason. Shown beside the link test's result labels.
  virtual QString PortDiagnostic() const { return {}; }
  // Whether the tower's port is open; false once its device went away (it is closed then). Asks
  // nothing of the brick.
  virtual bool PortOpen() const { return true; }

  // The brick's versions (request 15); empty when they could not be read or this control cannot.
  std::optional<TRcxVersions> ReadVersions();
  // The brick's memory map (request 20); empty when it could not be read or this control cannot.
  std::optional<TBrickMemoryMap> ReadMemoryMap();
  // Deletes the brick's firmware and downloads this image in its place, then reads the versions
  // back. Long (minutes at 2400 baud): reports progress and may be cancelled between blocks.
  TFirmwareOutcome DownloadFirmware(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks);
  // The loops of the tasks and subs this control downloaded, slot by slot, the slot it last chose
  // selected: what a send decided as a whole meets on the brick. None when the control keeps no
  // such account. Asks nothing of the brick.
  std::optional<TLoopCounters> LoopsOnBrick();
  // What another run of this program recorded of the brick's loops takes the place of this
  // control's own account, for a control that keeps one. Asks nothing of the brick.
  void AdoptLoops(const TLoopCounters& loops);
  // The program's calls, made by `calls`, compiled with nothing sent and no done event: what the
  // control would download, in order, with the slot choices and deletions between. None when
  // this control cannot tell.
  std::optional<TProgramPlan> Rehearse(const std::function<void()>& calls);

  // Marks the start of a user action that talks to the brick (a link test, a send, a poll, a
  // SetVar, an autopoll tick, a range button): a brick found silent by an earlier action is asked
  // again at least once.
  virtual void BeginUserAction() {}

  // Called again and again, at least every few milliseconds, while a call waits on the line, so that
  // the window keeps painting; it must not start another call on the control.
  std::function<void()> WhileWaiting;

 signals:
  // A download finished: ErrorCode 0 on success, DownloadNo the task or sub transmitted.
  // May be emitted from inside any call on the control.
  void OnDownloadDone(int16_t ErrorCode, int16_t DownloadNo);

 protected:
  // Carries out one call, the guard held: what the control does for each operation.
  virtual TSpiritAnswer Carry(const TSpiritCall& call) = 0;
  // The firmware requests, the guard held; a control without them keeps these.
  virtual std::optional<TRcxVersions> Versions() { return std::nullopt; }
  virtual std::optional<TBrickMemoryMap> MemoryMap() { return std::nullopt; }
  virtual TFirmwareOutcome Firmware(const TFirmwareImage&, const TFirmwareCallbacks&) {
    return {false, false, QStringLiteral("This brick control cannot download firmware."), std::nullopt};
  }
  // The account of LoopsOnBrick, the guard held; a control that keeps none knows nothing.
  virtual std::optional<TLoopCounters> KeptLoops() { return std::nullopt; }
  virtual void AdoptKeptLoops(const TLoopCounters&) {}
  // The rehearsal of Rehearse, the guard held: false when this control cannot rehearse; the plan
  // at its end, the control as it was before.
  virtual bool StartRehearsal() { return false; }
  virtual TProgramPlan EndRehearsal() { return {}; }
  // Whether a call may start while another is under way (from inside WhileWaiting, or from a
  // handler of OnDownloadDone emitted inside a call). A control that talks to a brick refuses it
  // with TSpiritError before it touches anything; a test double may let it through to show what
  // its caller does.
  virtual bool TakesNestedCalls() const { return false; }

  // A call is under way.
  bool InCall() const { return Depth > 0; }
  // OnDownloadDone once the call under way is over, so that its handler may call the control.
  void ReportDownloadDone(int16_t errorCode, int16_t downloadNo) { DoneAfterCall = {errorCode, downloadNo}; }

 private:
  bool Flag(const TSpiritCall& call) { return Perform(call).Done; }
  using TOp = TSpiritOp;
  template <class... TNumbers>
  bool Flag(TOp op, TNumbers... numbers) {
    return Perform({op, {}, {numbers...}}).Done;
  }
  template <class... TNumbers>
  int16_t Value(TOp op, TNumbers... numbers) {
    return Perform({op, {}, {numbers...}}).Value;
  }
  template <class TCarry>
  auto OneCallAtATime(TCarry&& carry);

  int Depth = 0;                                            // calls under way
  std::optional<std::pair<int16_t, int16_t>> DoneAfterCall;  // the done event due at the call's end
};
