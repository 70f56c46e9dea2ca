#include "compiler/rcx_compiler.h"

#include <cstdlib>

namespace {

constexpr uint8_t kSetLoopCounter = 0x82;
constexpr uint8_t kDecLoopNear = 0x37;
constexpr uint8_t kDecLoopFar = 0x92;
constexpr uint8_t kTestFar = 0x95;
constexpr uint8_t kBranchNear = 0x27;
constexpr uint8_t kBranchFar = 0x72;
constexpr uint8_t kGosub = 0x17;
constexpr uint8_t kSystemSound = 0x51, kErrorSound = 4, kStopAllTasks = 0x50;
constexpr int kAtLeast = 1;              // brick test code: v1 >= v2
constexpr int kLargestCount = 255;       // a loop counter surely holds this much

constexpr int kVar = 0, kCon = 2, kRan = 4, kProgram = 8;
constexpr int kFarTestSize = 8;
constexpr int kFarReach = 32767;  // largest offset of a far branch or test

uint8_t Low(int value) { return static_cast<uint8_t>(value & 0xFF); }
uint8_t High(int value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }

// Sources the brick can compare: not the reserved ones, not random, not the program slot.
bool TestSource(int source) {
  return source >= 0 && source <= 15 && source != kRan && source != kProgram && (source < 5 || source > 7);
}

bool Holds(int v1, int op, int v2) {
  switch (op) {
    case 0: return v1 > v2;
    case 1: return v1 < v2;
    case 2: return v1 == v2;
    default: return v1 != v2;
  }
}

// The offset byte of a near branch; false when the distance is beyond its reach.
bool NearBranch(int d, uint8_t& byte) {
  if (d < -127 || d > 127) return false;
  byte = d >= 0 ? Low(d) : static_cast<uint8_t>(0x80 | -d);
  return true;
}

void WriteFar(std::vector<uint8_t>& code, size_t field, int d) {
  const int m = std::abs(d);
  code[field] = static_cast<uint8_t>((d < 0 ? 0x80 : 0) | (m & 0x7F));
  code[field + 1] = Low(m >> 7);
}

}  // namespace

void TRcxCompiler::Begin(TBlockKind kind, int number) {
  Open = true;
  Block = TCompiledBlock(kind, number);
  Nesting.clear();
  CountersInUse = 0;
}

bool TRcxCompiler::Refuse(const std::string& why) {
  if (Block.Refusal.empty()) Block.Refusal = why;
  return false;
}

bool TRcxCompiler::Instruction(const std::vector<uint8_t>& bytes) {
  Block.Code.insert(Block.Code.end(), bytes.begin(), bytes.end());
  return true;
}

bool TRcxCompiler::Gosub(int sub) {
  if (sub < 0 || sub > 7) return Refuse("a sub number outside 0 to 7");
  if (Block.Kind == TBlockKind::Sub) return Refuse("a sub that calls a sub");
  Block.Calls[sub] = std::max(Block.Calls[sub], CountersInUse);
  return Instruction({kGosub, Low(sub)});
}

bool TRcxCompiler::Loop(int source, int number) {
  if (source == kCon && number == 0) {
    Nesting.push_back({TStatement::Forever, Block.Code.size()});
    return true;
  }
  Nesting.push_back({TStatement::Loop, 0});
  if (source != kVar && source != kCon && source != kRan) return Refuse("a loop count from this source");
  if (number < 0 || number > 255) return Refuse("a loop count outside 0 to 255");
  if (++CountersInUse > kLoopCounters) return Refuse("more than four nested loops");
  Block.Counters = std::max(Block.Counters, CountersInUse);
  if (source == kVar) GuardVariableCount(number);
  Instruction({kSetLoopCounter, Low(source), Low(number)});
  Nesting.back().Top = Block.Code.size();
  return true;
}

// Before a counter is set from a variable: above 255 the error sound and the program's end, below 1
// a jump past the loop (patched when it closes).
void TRcxCompiler::GuardVariableCount(int variable) {
  const uint8_t atLeastFromConstant = static_cast<uint8_t>(kAtLeast << 6 | kCon);
  constexpr int kPastRefusal = 3;  // the sound and the stop
  Instruction({kTestFar, atLeastFromConstant, kVar, Low(kLargestCount), High(kLargestCount), Low(variable),
               Low(kPastRefusal + 2), 0});
  Instruction({kSystemSound, kErrorSound, kStopAllTasks});
  Instruction({kTestFar, atLeastFromConstant, kVar, Low(0), High(0), Low(variable), 0, 0});
  Nesting.back().Pending = TJump::Test;
  Nesting.back().PendingField = Block.Code.size() - 2;
}

bool TRcxCompiler::Endloop() {
  if (Nesting.empty() || (Nesting.back().Kind != TStatement::Loop && Nesting.back().Kind != TStatement::Forever))
    return Refuse("Endloop without its Loop");
  const TOpenStatement loop = Nesting.back();
  Nesting.pop_back();
  if (loop.Kind == TStatement::Loop) return CloseCountedLoop(loop);
  const size_t at = Block.Code.size();
  uint8_t near = 0;
  if (NearBranch(static_cast<int>(loop.Top) - static_cast<int>(at + 1), near)) return Instruction({kBranchNear, near});
  EmitFarBranch(loop.Top);
  return Block.Refusal.empty();
}

// The counter's decrement goes in front of the body once the body's size is known, so that both
// it and the jump back take their short forms whenever the body is small enough.
bool TRcxCompiler::CloseCountedLoop(const TOpenStatement& loop) {
  if (CountersInUse > 0) --CountersInUse;
  if (!Block.Refusal.empty()) return false;
  const size_t top = loop.Top;
  const int body = static_cast<int>(Block.Code.size() - top);
  int head = 2;
  int tail = head + body + 1 <= 127 ? 2 : 3;
  if (head + body + tail - 1 > 255) {
    head = 3;
    tail = head + body + 1 <= 127 ? 2 : 3;
  }
  const int exit = head + body + tail - 1;
  const int back = head + body + 1;
  if (back > kFarReach) return Refuse("a loop too long for the brick's branches");
  std::vector<uint8_t> decrement = head == 2 ? std::vector<uint8_t>{kDecLoopNear, Low(exit)}
                                             : std::vector<uint8_t>{kDecLoopFar, Low(exit), High(exit)};
  Block.Code.insert(Block.Code.begin() + static_cast<std::ptrdiff_t>(top), decrement.begin(), decrement.end());
  if (tail == 2) Instruction({kBranchNear, static_cast<uint8_t>(0x80 | back)});
  else EmitFarBranch(top);
  PatchPending(loop, Block.Code.size());
  return Block.Refusal.empty();
}

// The test that skips the block: brick code = team code when the operands keep their order;
// a constant second operand is not allowed, so the operands swap and GT/LT swap with them.
bool TRcxCompiler::BuildTest(int source1, int number1, int op, int source2, int number2, TTest& test) {
  if (op < 0 || op > 3) return Refuse("an unknown comparison");
  if (source1 == kCon && source2 == kCon) {
    test = TTest{true, Holds(number1, op, number2), {}};
    return true;
  }
  int code = op;
  if (source2 == kCon) {
    std::swap(source1, source2);
    std::swap(number1, number2);
    if (code < 2) code = 1 - code;
  }
  if (!TestSource(source1) || !TestSource(source2) || source2 == kCon) return Refuse("a comparison of this source");
  if (number2 < 0 || number2 > 255) return Refuse("a comparison argument outside 0 to 255");
  test = TTest{false, false,
               {kTestFar, static_cast<uint8_t>((code << 6) | source1), Low(source2), Low(number1), High(number1),
                Low(number2), 0, 0}};
  return true;
}

void TRcxCompiler::OpenWithTest(TStatement kind, const TTest& test) {
  TOpenStatement statement{kind, Block.Code.size()};
  if (!test.Constant) {
    Instruction(test.Bytes);
    statement.Pending = TJump::Test;
    statement.PendingField = Block.Code.size() - 2;
  } else if (!test.Holds) {
    Instruction({kBranchFar, 0, 0});
    statement.Pending = TJump::Branch;
    statement.PendingField = Block.Code.size() - 2;
  }
  Nesting.push_back(statement);
}

void TRcxCompiler::EmitFarBranch(size_t target) {
  const size_t field = Block.Code.size() + 1;
  const int d = static_cast<int>(target) - static_cast<int>(field);
  if (std::abs(d) > kFarReach) {
    Refuse("a block too long for the brick's branches");
    return;
  }
  Instruction({kBranchFar, 0, 0});
  WriteFar(Block.Code, field, d);
}

void TRcxCompiler::PatchPending(const TOpenStatement& statement, size_t target) {
  const int d = static_cast<int>(target) - static_cast<int>(statement.PendingField);
  if (statement.Pending == TJump::None) return;
  if (d > kFarReach) {
    Refuse("a block too long for the brick's branches");
  } else if (statement.Pending == TJump::Test) {
    Block.Code[statement.PendingField] = Low(d);
    Block.Code[statement.PendingField + 1] = High(d);
  } else {
    WriteFar(Block.Code, statement.PendingField, d);
  }
}

bool TRcxCompiler::While(int source1, int number1, int op, int source2, int number2) {
  TTest test;
  const bool ok = BuildTest(source1, number1, op, source2, number2, test);
  OpenWithTest(TStatement::While, ok ? test : TTest{true, true, {}});
  return ok;
}

bool TRcxCompiler::If(int source1, int number1, int op, int source2, int number2) {
  TTest test;
  const bool ok = BuildTest(source1, number1, op, source2, number2, test);
  OpenWithTest(TStatement::If, ok ? test : TTest{true, true, {}});
  return ok;
}

bool TRcxCompiler::EndOf(TStatement kind, const char* name) {
  if (Nesting.empty() || Nesting.back().Kind != kind) return Refuse(std::string(name) + " without its opening");
  return true;
}

bool TRcxCompiler::Endwhile() {
  if (!EndOf(TStatement::While, "Endwhile")) return false;
  const TOpenStatement loop = Nesting.back();
  Nesting.pop_back();
  EmitFarBranch(loop.Top);
  PatchPending(loop, Block.Code.size());
  return Block.Refusal.empty();
}

bool TRcxCompiler::Else() {
  if (!EndOf(TStatement::If, "Else")) return false;
  TOpenStatement& branch = Nesting.back();
  Instruction({kBranchFar, 0, 0});
  PatchPending(branch, Block.Code.size());
  branch = TOpenStatement{TStatement::Else, branch.Top, TJump::Branch, Block.Code.size() - 2};
  return Block.Refusal.empty();
}

bool TRcxCompiler::Endif() {
  if (Nesting.empty() || (Nesting.back().Kind != TStatement::If && Nesting.back().Kind != TStatement::Else))
    return Refuse("Endif without its If");
  PatchPending(Nesting.back(), Block.Code.size());
  Nesting.pop_back();
  return Block.Refusal.empty();
}

TCompiledBlock TRcxCompiler::Finish() {
  if (!Nesting.empty()) Refuse("a loop, while or if left open");
  if (Block.Code.size() > 0xFFFF) Refuse("more byte code than a download can announce");
  Open = false;
  TCompiledBlock done = std::move(Block);
  Block = TCompiledBlock{};
  Nesting.clear();
  CountersInUse = 0;
  return done;
}
