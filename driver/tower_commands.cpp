// The tower driver's commands: sent at once outside a task or sub, compiled into the block being
// built inside one; what the brick has no form of is refused, naming why.

#include "driver/tower_codes.h"
#include "driver/tower_spirit.h"

using namespace TowerCodes;

// The row's opcode with the low byte of each argument: the commands of one-byte operands.
TSpiritAnswer TTowerSpirit::Bytes(const TSpiritCall& call, const TRow& row) {
  TBytes body{row.Opcode};
  for (int i = 0; i < SpiritOpRow(call.Op).Numbers; ++i) body.push_back(Low(call.Numbers[i]));
  return Command(body);
}

TSpiritAnswer TTowerSpirit::Outputs(const TSpiritCall& call, const TRow& row) {
  const std::optional<uint8_t> mask = OutputMask(call.Motors);
  if (!mask) return Refused("a command on no output");
  return Command({row.Opcode, static_cast<uint8_t>(*mask | row.Code)});
}

TSpiritAnswer TTowerSpirit::Power(const TSpiritCall& call, const TRow& row) {
  const auto [source, number] = std::pair(call.Numbers[0], call.Numbers[1]);
  const std::optional<uint8_t> mask = OutputMask(call.Motors);
  if (!mask || !OneOf(source, {kVar, kCon, kRan})) return Refused("a power the brick cannot set");
  return Command({row.Opcode, *mask, Low(source), Low(number)});
}

// The poll panel tells of a SetVar that did not get through by its false result, so SetVar says so
// by its result alone, also when the brick was found silent before or the tower went away.
TSpiritAnswer TTowerSpirit::SetVariable(const TSpiritCall& call, const TRow& row) {
  const auto [variable, source, number] = std::tuple(call.Numbers[0], call.Numbers[1], call.Numbers[2]);
  if (!Within(variable, 0, 31) || !Within(source, 0, 15)) return Refused("a variable operation the brick cannot do");
  const TBytes body{row.Opcode, Low(variable), Low(source), Low(number), High(number)};
  if (InBlock()) return Compiler.Instruction(body);
  return Ask(body, ImmediateAttempts).Result == TLinkResult::Ok;
}

// Every variable operation but SetVar takes a variable or a constant only.
TSpiritAnswer TTowerSpirit::Arithmetic(const TSpiritCall& call, const TRow& row) {
  const auto [variable, source, number] = std::tuple(call.Numbers[0], call.Numbers[1], call.Numbers[2]);
  if (!Within(variable, 0, 31) || !OneOf(source, {kVar, kCon}))
    return Refused("a variable operation the brick cannot do");
  return Command({row.Opcode, Low(variable), Low(source), Low(number), High(number)});
}

// The brick has no event that takes these arguments; nothing is sent.
TSpiritAnswer TTowerSpirit::NoSuchOperation(const TSpiritCall&, const TRow&) { return false; }

TSpiritAnswer TTowerSpirit::SensorMode(const TSpiritCall& call, const TRow& row) {
  const auto [sensor, mode, slope] = std::tuple(call.Numbers[0], call.Numbers[1], call.Numbers[2]);
  if (!Within(sensor, 0, 2) || !Within(mode, 0, 7) || !Within(slope, 0, 31)) return Refused("a bad sensor mode");
  return Command({row.Opcode, Low(sensor), static_cast<uint8_t>((mode << 5) | slope)});
}

TSpiritAnswer TTowerSpirit::SensorType(const TSpiritCall& call, const TRow& row) {
  const auto [sensor, type] = std::pair(call.Numbers[0], call.Numbers[1]);
  if (!Within(sensor, 0, 2) || !Within(type, 0, 4)) return Refused("a bad sensor type");
  return Command({row.Opcode, Low(sensor), Low(type)});
}

TSpiritAnswer TTowerSpirit::Tone(const TSpiritCall& call, const TRow& row) {
  const auto [frequency, time] = std::pair(call.Numbers[0], call.Numbers[1]);
  return Command({row.Opcode, Low(frequency), High(frequency), Low(time)});
}

TSpiritAnswer TTowerSpirit::DisplaySource(const TSpiritCall& call, const TRow& row) {
  const auto [source, number] = std::pair(call.Numbers[0], call.Numbers[1]);
  if (!OneOf(source, {kVar, kCon})) return Refused("a display source the brick cannot show");
  return Command({row.Opcode, Low(source), Low(number), High(number)});
}

// What each slot holds is noted for the loop counters of later downloads.
TSpiritAnswer TTowerSpirit::Slots(const TSpiritCall& call, const TRow& row) {
  const bool carriedOut = Bytes(call, row).Done;
  if (!carriedOut || InBlock()) return carriedOut;
  const int16_t number = call.Numbers[0];
  switch (call.Op) {
    case TSpiritOp::SelectPrgm: LoopCounters.SelectSlot(number); break;
    case TSpiritOp::DeleteTask: LoopCounters.TaskDeleted(number); break;
    case TSpiritOp::DeleteSub: LoopCounters.SubDeleted(number); break;
    case TSpiritOp::DeleteAllTasks: LoopCounters.AllTasksDeleted(); break;
    case TSpiritOp::DeleteAllSubs: LoopCounters.AllSubsDeleted(); break;
    default: break;
  }
  return true;
}

// Program-only statements: outside a task or sub the brick has no direct form of them.
TSpiritAnswer TTowerSpirit::ProgramOnly(const TSpiritCall& call, const TRow&) {
  if (!InBlock()) return false;
  const auto& n = call.Numbers;
  switch (call.Op) {
    case TSpiritOp::Gosub: return Compiler.Gosub(n[0]);
    case TSpiritOp::Loop: return Compiler.Loop(n[0], n[1]);
    case TSpiritOp::Endloop: return Compiler.Endloop();
    case TSpiritOp::Endwhile: return Compiler.Endwhile();
    case TSpiritOp::Endif: return Compiler.Endif();
    case TSpiritOp::Else: return Compiler.Else();
    case TSpiritOp::If: return Compiler.If(n[0], n[1], n[2], n[3], n[4]);
    case TSpiritOp::While: return Compiler.While(n[0], n[1], n[2], n[3], n[4]);
    default: return false;
  }
}

TSpiritAnswer TTowerSpirit::WaitFor(const TSpiritCall& call, const TRow& row) {
  const auto [source, number] = std::pair(call.Numbers[0], call.Numbers[1]);
  if (!InBlock()) return false;
  if (!OneOf(source, {kVar, kCon, kRan})) return Compiler.Refuse("a wait from this source");
  return Compiler.Instruction({row.Opcode, Low(source), Low(number), High(number)});
}

// Inside a program the brick broadcasts the message itself; outside, a constant goes out as a
// set-message frame (the row's code), which the brick never answers.
TSpiritAnswer TTowerSpirit::Message(const TSpiritCall& call, const TRow& row) {
  const auto [source, number] = std::pair(call.Numbers[0], call.Numbers[1]);
  if (InBlock()) {
    if (!OneOf(source, {kVar, kCon})) return Compiler.Refuse("a message from this source");
    return Compiler.Instruction({row.Opcode, Low(source), Low(number)});
  }
  if (source != kCon) return false;
  const bool sent = Tower.Send({row.Code, Low(number)});
  Diagnostic = Tower.Diagnostic();
  if (!sent && !Tower.IsOpen()) throw TSpiritError(Diagnostic.toStdString());
  return sent;
}
