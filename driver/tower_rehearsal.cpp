// A program run through the driver with nothing sent: its blocks are compiled as a send would
// compile them, and the statements outside them only noted where they change what the brick
// holds, so that the whole program can be judged before any of it goes out.

#include "driver/tower_spirit.h"

bool TTowerSpirit::StartRehearsal() {
  if (Rehearsing()) return false;
  RehearsedOver = Compiler;
  Rehearsal.emplace();
  return true;
}

TProgramPlan TTowerSpirit::EndRehearsal() {
  TProgramPlan plan = std::move(Rehearsal).value_or(TProgramPlan{});
  Rehearsal.reset();
  Compiler = RehearsedOver;
  return plan;
}

// Inside a block and at its edges the calls compile as in a send; the closing call keeps the
// block instead of sending it. Outside, nothing goes to the line.
TSpiritAnswer TTowerSpirit::Rehearse(const TSpiritCall& call) {
  switch (call.Op) {
    case TSpiritOp::BeginOfTask:
    case TSpiritOp::BeginOfSub:
    case TSpiritOp::Endoftask:
    case TSpiritOp::EndofSub: break;
    case TSpiritOp::SelectPrgm:
    case TSpiritOp::DeleteTask:
    case TSpiritOp::DeleteSub:
    case TSpiritOp::DeleteAllTasks:
    case TSpiritOp::DeleteAllSubs:
      if (!InBlock()) Rehearsal->push_back({call.Op, call.Numbers[0], {}});
      [[fallthrough]];
    default:
      if (!InBlock()) return true;
  }
  const TRow& row = RowOf(call.Op);
  return (this->*row.Run)(call, row);
}
