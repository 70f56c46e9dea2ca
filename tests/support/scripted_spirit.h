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

  QString PortDiagnostic() const override {
    auto it = Diagnostics.find(Port);
    return it == Diagnostics.end() ? QString() : it->second;
  }

 protected:
  // A call made from inside another goes through, so that a test sees what its caller does.
  bool TakesNestedCalls() const override { return true; }

  // Every operation is recorded, then answered from the script by its name.
  TSpiritAnswer Carry(const TSpiritCall& call) override {
    const TSpiritOpRow& row = SpiritOpRow(call.Op);
    if (call.Op == TSpiritOp::SetComPortNo) Port = call.Numbers[0];
    RecordText(row.Name, ArgumentsText(call, row));
    switch (row.Result) {
      case TSpiritResult::Flag: {
        const bool* flag = Lookup(Flags, row.Name, Port);
        return flag ? *flag : true;
      }
      case TSpiritResult::Value: {
        const int16_t* value = Lookup(Values, row.Name, Port);
        return value ? *value : int16_t(0);
      }
      case TSpiritResult::Entries: return QVariant(QVariantList{});
      case TSpiritResult::Nothing: break;
    }
    return {};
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

  // "02,2,5": the motors first, then the numbers the operation takes.
  static QString ArgumentsText(const TSpiritCall& call, const TSpiritOpRow& row) {
    QStringList parts;
    if (row.Motors) parts << call.Motors;
    for (int i = 0; i < row.Numbers; ++i) parts << QString::number(call.Numbers[i]);
    return parts.join(',');
  }

  void RecordText(const QString& operation, const QString& args) {
    Calls << operation + '(' + args + ')';
    const int occurrence = ++Counts[operation];
    // Copy: an action may add triggers or re-enter the control.
    const std::vector<TTrigger> due = Triggers;
    for (const TTrigger& t : due)
      if (t.Operation == operation && (t.Occurrence == 0 || t.Occurrence == occurrence)) t.Action();
  }
};
