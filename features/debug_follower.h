#pragma once
// The window's debugger, without a widget: the program sent to the simulated brick followed
// through its debugging socket. It keeps where each task stands (as a statement of the sent
// text), the variables with those the last step changed, the breakpoints by statement, and why
// nothing can be followed when that is so. The window only presents it.

#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

#include "features/debug_client.h"
#include "features/statement_map.h"

class TDebugFollower : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTasks = 10, kVariables = 32;

  // A task's mark in the editor: the statement it stands at, as 0-based line and column.
  struct TMark {
    int Task = 0;
    int Line = 0;
    int Column = 0;
    const TMappedStatement* Statement = nullptr;
  };

  using QObject::QObject;
  ~TDebugFollower() override;

  // Follows the program just sent, whose editor lines were `lines`, on the brick serving the
  // socket; false with Reason() set when it cannot.
  bool Follow(const std::string& socket, const TCommandList& program, const QStringList& lines);
  // Stops following, and says why in Reason(); breakpoints go, and the brick runs on.
  void End(const QString& why);
  bool Following() const { return Client.Connected(); }
  const QString& Reason() const { return Why; }
  // Why the last click in the margin set no breakpoint; "" after one that did.
  const QString& Refusal() const { return Refused; }

  void Pause();
  void Continue();
  // One statement of the task that stopped (else the first running task).
  void Step();
  // A click at the checker position of a statement: its breakpoint set or cleared; the refusal,
  // "" when done.
  QString ToggleBreakpoint(int32_t position);

  bool Stopped() const { return IsStopped; }
  int StoppedTask() const { return StopTask; }
  QList<TMark> Marks() const;
  QList<int> BreakpointLines() const;
  const std::array<int, kVariables>& Variables() const { return Values; }
  // The variables the last step or run up to a stop changed.
  const QSet<int>& ChangedByStep() const { return StepChanges; }

 signals:
  void Changed();  // a place, a variable, a stop or the reason changed
  void StoppedAt(int line);  // the brick stopped; the editor line of the task that stopped it

 private:
  void ReadLines();
  void Take(const TDebugEvent& e);
  bool LeftTheSentSlot(const TDebugEvent& e);
  void Send(const std::string& line);
  std::string PlaceOf(const TMappedStatement& s) const;

  TDebugClient Client;
  std::unique_ptr<QSocketNotifier> Notifier;
  TStatementMap Map;
  QStringList Lines;
  QString Why;
  QString Refused;
  std::array<std::optional<TDebugEvent>, kTasks> Places;
  std::array<int, kVariables> Values{};
  std::array<int, kVariables> AtGo{};  // the variables when the brick last went on
  QSet<int> StepChanges;
  QSet<int> Breaks;                    // records with a breakpoint
  bool IsStopped = false;
  int StopTask = -1;
  int SentSlot = -1;                   // the program slot the brick had when it was followed
};
