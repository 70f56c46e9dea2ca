#pragma once
// A brick control for tests: it records every call with its arguments ("SetFwd(10)",
// "SetVar(1,2,5)", "SetComPortNo(3)"), answers from a script per operation and per port, raises
// TSpiritError on chosen calls and can fire OnDownloadDone from inside a chosen call, the way the
// real control may.
//
//   auto spirit = std::make_unique<TScriptedSpirit>();
//   spirit->TowerOnPort(3);                         // ports 1, 2 and 4 answer nothing
//   spirit->SetResult("PBAlive", false);            // the RCX is switched off
//   spirit->RaiseOn("SetFwd", "Tower timed out");   // every SetFwd raises
//   spirit->DownloadDoneOn("Endoftask", 1, 3, 1);   // the next Endoftask reports an error for task 3

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "link/spirit.h"

class TScriptedSpirit : public TSpirit {
 public:
  static constexpr int AnyPort = 0;

  // ---- the script ----

  // The flag an operation returns, on one port or on any port (a port's own entry wins).
  // Unscripted flags are true: a tower and an RCX answer everything.
  void SetResult(const QString& operation, bool flag, int port = AnyPort) { Flags[{operation, port}] = flag; }
  // The value Poll, BatteryLevel, Endoftask or EndofSub returns (unscripted: 0, BatteryLevel 7800).
  void SetValue(const QString& operation, int16_t value, int port = AnyPort) { Values[{operation, port}] = value; }
  // What PortDiagnostic() says after a port operation on that port.
  void SetDiagnostic(int port, const QString& text) { Diagnostics[port] = text; }

  // A tower answers only on this port: elsewhere OpenPort is false.
  void TowerOnPort(int port) {
    SetResult("OpenPort", false);
    SetResult("OpenPort", true, port);
  }
  // No port can be opened.
  void NoTower() { SetResult("OpenPort", false); }
  // The tower answers but the RCX does not.
  void RcxOff() { SetResult("PBAlive", false); }

  // The occurrence-th call of the operation from now on (1-based; 0 = every call) runs the action
  // after being recorded and before it returns. Actions may throw.
  void When(const QString& operation, std::function<void()> action, int occurrence = 0) {
    Triggers.push_back({operation, occurrence == 0 ? 0 : Counts[operation] + occurrence, std::move(action)});
  }
  void RaiseOn(const QString& operation, const QString& message, int occurrence = 0) {
    When(operation, [message] { throw TSpiritError(message.toStdString()); }, occurrence);
  }
  void DownloadDoneOn(const QString& operation, int16_t errorCode, int16_t downloadNo, int occurrence = 0) {
    When(operation, [this, errorCode, downloadNo] { emit OnDownloadDone(errorCode, downloadNo); }, occurrence);
  }

  // ---- what happened ----

  QStringList Calls;  // every call in order, with its arguments

  // The calls whose operation is one of these names.
  QStringList CallsTo(const QStringList& operations) const {
    QStringList out;
    for (const QString& call : Calls)
      if (operations.contains(call.section('(', 0, 0))) out << call;
    return out;
  }
  int CountOf(const QString& operation) const { return CallsTo({operation}).size(); }
  // The calls without the link test's own (port, tower, RCX, battery): what a send or poll sent.
  QStringList SentCalls() const {
    static const QStringList linkTest{"SetComPortNo", "OpenPort", "CheckCabling", "CheckTower", "PBAlive",
                                      "BatteryLevel"};
    QStringList out;
    for (const QString& call : Calls)
      if (!linkTest.contains(call.section('(', 0, 0))) out << call;
    return out;
  }

  // ---- TSpirit ----

  int16_t ComPortNo() const override { return Port; }
  void SetComPortNo(int16_t port) override {
    Port = port;
    Record("SetComPortNo", {port});
  }

  bool On(const QString& m) override { return Motors("On", m); }
  bool Off(const QString& m) override { return Motors("Off", m); }
  bool Float(const QString& m) override { return Motors("Float", m); }
  bool SetFwd(const QString& m) override { return Motors("SetFwd", m); }
  bool SetRwd(const QString& m) override { return Motors("SetRwd", m); }
  bool AlterDir(const QString& m) override { return Motors("AlterDir", m); }
  bool SetPower(const QString& m, int16_t a, int16_t b) override {
    return FlagCall("SetPower", m + ',' + QString::number(a) + ',' + QString::number(b));
  }

  bool If(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e) override { return Flag("If", {a, b, c, d, e}); }
  bool While(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e) override { return Flag("While", {a, b, c, d, e}); }

  bool SetEvent(int16_t a, int16_t b, int16_t c) override { return Flag("SetEvent", {a, b, c}); }
  bool SetVar(int16_t a, int16_t b, int16_t c) override { return Flag("SetVar", {a, b, c}); }
  bool SumVar(int16_t a, int16_t b, int16_t c) override { return Flag("SumVar", {a, b, c}); }
  bool SubVar(int16_t a, int16_t b, int16_t c) override { return Flag("SubVar", {a, b, c}); }
  bool DivVar(int16_t a, int16_t b, int16_t c) override { return Flag("DivVar", {a, b, c}); }
  bool MulVar(int16_t a, int16_t b, int16_t c) override { return Flag("MulVar", {a, b, c}); }
  bool SgnVar(int16_t a, int16_t b, int16_t c) override { return Flag("SgnVar", {a, b, c}); }
  bool AbsVar(int16_t a, int16_t b, int16_t c) override { return Flag("AbsVar", {a, b, c}); }
  bool AndVar(int16_t a, int16_t b, int16_t c) override { return Flag("AndVar", {a, b, c}); }
  bool OrVar(int16_t a, int16_t b, int16_t c) override { return Flag("OrVar", {a, b, c}); }
  bool SetSensorMode(int16_t a, int16_t b, int16_t c) override { return Flag("SetSensorMode", {a, b, c}); }

  bool ClearEvent(int16_t a, int16_t b) override { return Flag("ClearEvent", {a, b}); }
  bool Loop(int16_t a, int16_t b) override { return Flag("Loop", {a, b}); }
  bool Wait(int16_t a, int16_t b) override { return Flag("Wait", {a, b}); }
  bool DatalogNext(int16_t a, int16_t b) override { return Flag("DatalogNext", {a, b}); }
  bool SelectDisplay(int16_t a, int16_t b) override { return Flag("SelectDisplay", {a, b}); }
  bool SendPBMessage(int16_t a, int16_t b) override { return Flag("SendPBMessage", {a, b}); }
  bool SetSensorType(int16_t a, int16_t b) override { return Flag("SetSensorType", {a, b}); }
  bool PlayTone(int16_t a, int16_t b) override { return Flag("PlayTone", {a, b}); }
  bool SetWatch(int16_t a, int16_t b) override { return Flag("SetWatch", {a, b}); }
  bool SetRetransmitRetries(int16_t a, int16_t b) override { return Flag("SetRetransmitRetries", {a, b}); }
  int16_t Poll(int16_t a, int16_t b) override { return Value("Poll", {a, b}); }
  QVariant UploadDatalog(int16_t a, int16_t b) override {
    Record("UploadDatalog", {a, b});
    return QVariant(QVariantList{});
  }

  bool BeginOfTask(int16_t a) override { return Flag("BeginOfTask", {a}); }
  bool DeleteTask(int16_t a) override { return Flag("DeleteTask", {a}); }
  bool StartTask(int16_t a) override { return Flag("StartTask", {a}); }
  bool StopTask(int16_t a) override { return Flag("StopTask", {a}); }
  bool BeginOfSub(int16_t a) override { return Flag("BeginOfSub", {a}); }
  bool DeleteSub(int16_t a) override { return Flag("DeleteSub", {a}); }
  bool Gosub(int16_t a) override { return Flag("Gosub", {a}); }
  bool ClearSensorValue(int16_t a) override { return Flag("ClearSensorValue", {a}); }
  bool PlaySystemSound(int16_t a) override { return Flag("PlaySystemSound", {a}); }
  bool ClearTimer(int16_t a) override { return Flag("ClearTimer", {a}); }
  bool PBPowerDownTime(int16_t a) override { return Flag("PBPowerDownTime", {a}); }
  bool SelectPrgm(int16_t a) override { return Flag("SelectPrgm", {a}); }
  bool SetDatalog(int16_t a) override { return Flag("SetDatalog", {a}); }
  bool PBTxPower(int16_t a) override { return Flag("PBTxPower", {a}); }

  bool Endloop() override { return Flag("Endloop", {}); }
  bool Endwhile() override { return Flag("Endwhile", {}); }
  bool Endif() override { return Flag("Endif", {}); }
  bool Else() override { return Flag("Else", {}); }
  bool DeleteAllTasks() override { return Flag("DeleteAllTasks", {}); }
  bool DeleteAllSubs() override { return Flag("DeleteAllSubs", {}); }
  bool StopAllTasks() override { return Flag("StopAllTasks", {}); }
  bool OpenPort() override { return Flag("OpenPort", {}); }
  bool CheckCabling() override { return Flag("CheckCabling", {}); }
  bool CheckTower() override { return Flag("CheckTower", {}); }
  bool PBAlive() override { return Flag("PBAlive", {}); }
  bool ClosePort() override { return Flag("ClosePort", {}); }
  int16_t Endoftask() override { return Value("Endoftask", {}); }
  int16_t EndofSub() override { return Value("EndofSub", {}); }
  int16_t BatteryLevel() override { return Value("BatteryLevel", {}); }

  QString PortDiagnostic() const override {
    auto it = Diagnostics.find(Port);
    return it == Diagnostics.end() ? QString() : it->second;
  }

 private:
  struct TTrigger {
    QString Operation;
    int Occurrence;  // the operation's count of calls at which it fires; 0 = every call
    std::function<void()> Action;
  };
  using TKey = std::pair<QString, int>;  // operation, port

  int16_t Port = 1;
  std::map<TKey, bool> Flags;
  std::map<TKey, int16_t> Values{{{"BatteryLevel", AnyPort}, 7800}};
  std::map<int, QString> Diagnostics;
  std::vector<TTrigger> Triggers;
  std::map<QString, int> Counts;

  template <class T>
  static const T* Lookup(const std::map<TKey, T>& table, const QString& operation, int port) {
    if (auto it = table.find({operation, port}); it != table.end()) return &it->second;
    if (auto it = table.find({operation, AnyPort}); it != table.end()) return &it->second;
    return nullptr;
  }

  static QString Join(std::initializer_list<int> args) {
    QStringList parts;
    for (int a : args) parts << QString::number(a);
    return parts.join(',');
  }

  void Record(const QString& operation, std::initializer_list<int> args) { RecordText(operation, Join(args)); }

  void RecordText(const QString& operation, const QString& args) {
    Calls << operation + '(' + args + ')';
    const int occurrence = ++Counts[operation];
    // Copy: an action may add triggers or re-enter the control.
    const std::vector<TTrigger> due = Triggers;
    for (const TTrigger& t : due)
      if (t.Operation == operation && (t.Occurrence == 0 || t.Occurrence == occurrence)) t.Action();
  }

  bool FlagCall(const QString& operation, const QString& args) {
    RecordText(operation, args);
    const bool* flag = Lookup(Flags, operation, Port);
    return flag ? *flag : true;
  }
  bool Flag(const QString& operation, std::initializer_list<int> args) { return FlagCall(operation, Join(args)); }
  bool Motors(const QString& operation, const QString& motors) { return FlagCall(operation, motors); }

  int16_t Value(const QString& operation, std::initializer_list<int> args) {
    Record(operation, args);
    const int16_t* value = Lookup(Values, operation, Port);
    return value ? *value : 0;
  }
};
