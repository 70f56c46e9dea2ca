/*
 * Mirrors a program running on the simulated brick and steers it. Follow builds the statement map,
 * connects and asks for the state; from then on the notifier calls ReadLines, which passes each
 * event through LeftTheSentSlot and then Take to update places, variables and the stop. Marks,
 * Step and ToggleBreakpoint use the map to go between code offsets and statements of the text. A
 * lost connection or a change of slot leads to End, which clears the places, breakpoints and stop
 * and keeps the reason.
 */
#include "features/debug_follower.h"

TDebugFollower::~TDebugFollower() = default;

bool TDebugFollower::Follow(const std::string& socket, const TCommandList& program, const QStringList& lines) {
  End({});
  Map = TStatementMap::Build(program);
  Lines = lines;
  if (Map.Empty()) {
    End(QStringLiteral("The program has no task or sub to follow."));
    return false;
  }
  std::string error;
  if (!Client.Connect(socket, error)) {
    End(QStringLiteral("The simulated brick's debugging socket did not answer: %1").arg(QString::fromStdString(error)));
    return false;
  }
  Notifier = std::make_unique<QSocketNotifier>(Client.Socket(), QSocketNotifier::Read);
  connect(Notifier.get(), &QSocketNotifier::activated, this, &TDebugFollower::ReadLines);
  Send("state");
  emit Changed();
  return true;
}

void TDebugFollower::End(const QString& why) {
  // The notifier goes before the descriptor it watches is closed here, since the system may give
  // the same number to the next file opened.
  Notifier.reset();
  Client.Close();  // the brick lets go of its breakpoints and runs on
  Places.fill(std::nullopt);
  Breaks.clear();
  StepChanges.clear();
  IsStopped = false;
  StopTask = -1;
  SentSlot = -1;
  Why = why;
  Refused.clear();
  emit Changed();
}

void TDebugFollower::Send(const std::string& line) {
  if (Client.Connected() && !Client.Send(line)) End(QStringLiteral("The simulated brick closed its debugging socket."));
}

void TDebugFollower::ReadLines() {
  std::vector<std::string> lines;
  // Zero wait: the notifier has already reported something to read, and the event loop must not
  // block.
  if (!Client.Read(0, lines)) {
    End(QStringLiteral("The simulated brick closed its debugging socket."));
    return;
  }
  for (const std::string& line : lines) {
    const TDebugEvent e = ParseDebugEvent(line);
    // Checked before Take, and the rest of the batch is dropped, so nothing from another program
    // reaches the places. Slots count from 0, so value 2 is shown as program 3.
    if (LeftTheSentSlot(e))
      return End(QStringLiteral("The simulated brick went to program %1: it no longer runs the program sent. "
                                "Send it again to follow it.").arg(e.Value + 1));
    Take(e);
  }
  if (!lines.empty()) emit Changed();
}

// The map is of the program sent, in the slot the brick had then; the offsets of another slot's
// program would mark, and stop at, statements it does not have.
bool TDebugFollower::LeftTheSentSlot(const TDebugEvent& e) {
  if (e.Kind != TDebugEvent::TKind::Program) return false;
  // The first program event after Follow fixes the slot: if it says 2, a later 2 is accepted and a
  // later 0 ends the following.
  if (SentSlot < 0) SentSlot = e.Value;
  return e.Value != SentSlot;
}

void TDebugFollower::Take(const TDebugEvent& e) {
  using K = TDebugEvent::TKind;
  switch (e.Kind) {
    // The task number comes from the text and may be missing (-1) or too large, so it is checked
    // before it indexes the array.
    case K::At: if (e.Task >= 0 && e.Task < kTasks) Places[e.Task] = e; break;
    case K::End: if (e.Task >= 0 && e.Task < kTasks) Places[e.Task].reset(); break;
    case K::Var:
      if (e.Index >= 0 && e.Index < kVariables) Values[e.Index] = e.Value;
      break;
    case K::Stopped: {
      IsStopped = true;
      StopTask = e.Task;
      StepChanges.clear();
      // Compares with the snapshot taken when the brick last went on: 5 then and 7 now lists the
      // variable, while one that changed and came back to 5 is not listed.
      for (int i = 0; i < kVariables; ++i)
        if (Values[i] != AtGo[i]) StepChanges.insert(i);
      // After a pause StopTask is -1 and the lowest-numbered task with a mark gives the line.
      // StoppedAt goes out at most once per stop.
      for (const TMark& mark : Marks())
        if (mark.Task == StopTask || StopTask < 0) {
          emit StoppedAt(mark.Line);
          break;
        }
      break;
    }
    case K::Running:
    case K::Stepping:
      IsStopped = false;
      AtGo = Values;
      break;
    default: break;
  }
}

QList<TDebugFollower::TMark> TDebugFollower::Marks() const {
  QList<TMark> marks;
  for (int task = 0; task < kTasks; ++task) {
    if (!Places[task]) continue;
    const TDebugEvent& p = *Places[task];
    const TMappedStatement* s = Map.At(p.Sub, p.Number, p.Offset, p.Waiting);
    if (!s) continue;
    const TEditorSpot spot = StatementSpot(Lines, s->StartPos);
    if (spot.Line >= 0) marks.append({task, spot.Line, spot.Column, s});
  }
  return marks;
}

QList<int> TDebugFollower::BreakpointLines() const {
  QList<int> lines;
  for (const TMappedStatement& s : Map.All())
    if (Breaks.contains(s.Record)) lines.append(StatementSpot(Lines, s.StartPos).Line);
  return lines;
}

void TDebugFollower::Pause() { Send("pause"); }
void TDebugFollower::Continue() { Send("continue"); }

void TDebugFollower::Step() {
  int task = StopTask;
  // Without a stopped task that still has a place, the first task with one is stepped; with none,
  // nothing is sent.
  if (task < 0 || !Places[task])
    for (task = 0; task < kTasks && !Places[task]; ++task) {
    }
  if (task >= kTasks) return;
  const TDebugEvent& p = *Places[task];
  const TMappedStatement* s = Map.At(p.Sub, p.Number, p.Offset, p.Waiting);
  // The step covers the statement's code: Begin 12 and End 17 in task 3 send "step 3 12 17". An
  // offset of 30 with no statement sends "step 3 30 31", so the range is never empty.
  const size_t from = s ? s->Begin : p.Offset;
  const size_t to = s && s->End > s->Begin ? s->End : from + 1;
  StopTask = task;
  Send("step " + std::to_string(task) + " " + std::to_string(from) + " " + std::to_string(to));
}

std::string TDebugFollower::PlaceOf(const TMappedStatement& s) const {
  return std::string(s.Sub ? "sub " : "task ") + std::to_string(s.Number) + " " + std::to_string(s.Begin);
}

QString TDebugFollower::ToggleBreakpoint(int32_t position) {
  if (!Following()) return Why;
  const TMappedStatement* s = Map.Containing(position);
  Refused =
      s ? QString()
        : QStringLiteral(
              "No breakpoint here: only a statement inside a task or sub that makes code on the brick can hold one.");
  if (!s) {
    emit Changed();
    return Refused;
  }
  const bool set = !Breaks.contains(s->Record);
  // Sends the statement's first offset wherever in it the click fell, for example "break set task
  // 1 12".
  Send((set ? "break set " : "break clear ") + PlaceOf(*s));
  if (set) Breaks.insert(s->Record);
  else Breaks.remove(s->Record);
  emit Changed();
  return {};
}
