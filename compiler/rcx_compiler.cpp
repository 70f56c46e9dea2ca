#include "compiler/rcx_compiler.h"

#include <cstdlib>

namespace {

constexpr uint8_t kSetLoopCounter = 0x82;
constexpr uint8_t kGosub = 0x17;
constexpr uint8_t kSystemSound = 0x51, kErrorSound = 4, kStopAllTasks = 0x50;
constexpr int kAtLeast = 1;              // brick test code: v1 >= v2
constexpr int kLargestCount = 255;       // a loop counter surely holds this much

constexpr int kVar = 0, kCon = 2, kRan = 4, kProgram = 8;

// The brick's two forms of each jump. The offset counts from its own first byte (the field), which
// follows the opcode and a test's five operands; the near form's offset is one byte, the far one's two.
// Forward, the near forms are used one byte short of what they encode: that reach is the one proven
// on real bricks, the brick's own limit is not known.
struct TJumpForm {
  uint8_t Near, Far;        // opcodes
  int Field;                // bytes in front of the offset
  int NearLow, NearHigh;    // offsets the near form is used for
  int FarLow, FarHigh;      // offsets the far form reaches
};

constexpr TJumpForm JumpForms[] = {
    // near  far   field  near reach   far reach
    {0x85, 0x95, 6, 0, 254, -32768, 32767},     // test and branch: unsigned near, signed far
    {0x27, 0x72, 1, -127, 126, -32767, 32767},  // branch always: sign and magnitude
    {0x37, 0x92, 1, 0, 254, 0, 65535},          // decrement loop counter: forward only
};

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

// The condition itself as a brick test, from the operands of its negation: != and == have codes
// of their own; > and < have none, but against a constant first operand one moved by 1 serves.
std::optional<std::array<uint8_t, 5>> PositiveTest(int code, int source1, int number1, uint8_t source2,
                                                    uint8_t number2) {
  int positive = code ^ 1;
  if (code < 2) {
    if (source1 != kCon || number1 == (code == 0 ? -32768 : 32767)) return std::nullopt;
    number1 += code == 0 ? -1 : 1;
  }
  return std::array<uint8_t, 5>{static_cast<uint8_t>((positive << 6) | source1), source2, Low(number1),
                                High(number1), number2};
}

bool Reaches(const TJumpForm& form, bool far, int d) {
  return far ? d >= form.FarLow && d <= form.FarHigh : d >= form.NearLow && d <= form.NearHigh;
}

// A branch always keeps its direction in bit 7 of the first offset byte and the rest of the
// magnitude in the second; the other jumps write the plain offset, low byte first.
void AppendOffset(std::vector<uint8_t>& code, bool branch, bool far, int d) {
  if (!branch) {
    code.push_back(Low(d));
    if (far) code.push_back(High(d));
    return;
  }
  const int m = std::abs(d);
  code.push_back(static_cast<uint8_t>((d < 0 ? 0x80 : 0) | (m & 0x7F)));
  if (far) code.push_back(Low(m >> 7));
}

}  // namespace

void TRcxCompiler::Begin(TBlockKind kind, int number) {
  Open = true;
  Block = TCompiledBlock(kind, number);
  Jumps.clear();
  Labels.clear();
  Nesting.clear();
  CountersInUse = 0;
  Marks.Clear();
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

int TRcxCompiler::NewLabel() {
  Labels.emplace_back();
  return static_cast<int>(Labels.size()) - 1;
}

void TRcxCompiler::Place(int label) {
  if (label != kNoLabel) Labels[label] = TLabel{Block.Code.size(), Jumps.size(), true};
}

int TRcxCompiler::PlacedLabel() {
  const int label = NewLabel();
  Place(label);
  return label;
}

void TRcxCompiler::AddJump(TJumpKind kind, int target, const std::array<uint8_t, 5>& operands) {
  if (target != kNoLabel) Jumps.push_back(TJump{kind, Block.Code.size(), target, operands});
}

// The counter is decremented at the top of every round; when it runs out, the decrement jumps
// past the loop.
bool TRcxCompiler::Loop(int source, int number) {
  if (source == kCon && number == 0) {
    Nesting.push_back({TStatement::Forever, PlacedLabel()});
    return true;
  }
  Nesting.push_back({TStatement::Loop});
  if (source != kVar && source != kCon && source != kRan) return Refuse("a loop count from this source");
  if (number < 0 || number > 255) return Refuse("a loop count outside 0 to 255");
  if (++CountersInUse > kLoopCounters) return Refuse("more than four nested loops");
  Block.Counters = std::max(Block.Counters, CountersInUse);
  const int exit = NewLabel();
  if (source == kVar) GuardVariableCount(number, exit);
  Instruction({kSetLoopCounter, Low(source), Low(number)});
  Nesting.back() = TOpenStatement{TStatement::Loop, PlacedLabel(), exit};
  AddJump(TJumpKind::Count, exit);
  return true;
}

// Before a counter is set from a variable: above 255 the error sound and the program's end, below 1
// a jump past the loop.
void TRcxCompiler::GuardVariableCount(int variable, int exit) {
  const uint8_t atLeastFromConstant = static_cast<uint8_t>(kAtLeast << 6 | kCon);
  const int pastRefusal = NewLabel();
  AddJump(TJumpKind::Test, pastRefusal,
          {atLeastFromConstant, kVar, Low(kLargestCount), High(kLargestCount), Low(variable)});
  Instruction({kSystemSound, kErrorSound, kStopAllTasks});
  Place(pastRefusal);
  AddJump(TJumpKind::Test, exit, {atLeastFromConstant, kVar, Low(0), High(0), Low(variable)});
}

bool TRcxCompiler::Endloop() {
  if (Nesting.empty() || (Nesting.back().Kind != TStatement::Loop && Nesting.back().Kind != TStatement::Forever))
    return Refuse("Endloop without its Loop");
  const TOpenStatement loop = Nesting.back();
  Nesting.pop_back();
  if (loop.Kind == TStatement::Loop && CountersInUse > 0) --CountersInUse;
  AddJump(TJumpKind::Branch, loop.Top);
  Place(loop.Exit);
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
               {static_cast<uint8_t>((code << 6) | source1), Low(source2), Low(number1), High(number1), Low(number2)},
               PositiveTest(code, source1, number1, Low(source2), Low(number2))};
  return true;
}

// A condition known to hold needs no test; a block behind one known to fail can never run, and its
// code is dropped when it ends.
void TRcxCompiler::OpenWithTest(TStatement kind, const TTest& test) {
  TOpenStatement statement{kind};
  if (kind == TStatement::While) statement.Top = PlacedLabel();
  if (!test.Constant) {
    statement.Exit = NewLabel();
    AddJump(TJumpKind::Test, statement.Exit, test.Operands);
    statement.Repeat = test.Positive;
  } else if (!test.Holds) {
    statement.Part = DeadHere();
  }
  statement.BodyCode = Block.Code.size();
  statement.BodyJumps = Jumps.size();
  Nesting.push_back(statement);
}

void TRcxCompiler::DropDeadPart(const TDeadPart& part) {
  if (!part.Dead) return;
  Block.Code.resize(part.Code);
  Jumps.resize(part.Jumps);
  Block.Counters = part.Counters;
  Block.Calls = part.Calls;
}

bool TRcxCompiler::EmptyBody(const TOpenStatement& loop) const {
  return Block.Code.size() == loop.BodyCode && Jumps.size() == loop.BodyJumps;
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
  if (loop.Part.Dead) {
    DropDeadPart(loop.Part);
  } else if (loop.Repeat && EmptyBody(loop)) {
    // Nothing to do while the condition holds: one test that jumps back to itself.
    Jumps.pop_back();
    AddJump(TJumpKind::Test, loop.Top, *loop.Repeat);
  } else {
    AddJump(TJumpKind::Branch, loop.Top);
    Place(loop.Exit);
  }
  return Block.Refusal.empty();
}

// After a constant condition only one of the two parts can run, and no branch joins them.
bool TRcxCompiler::Else() {
  if (!EndOf(TStatement::If, "Else")) return false;
  TOpenStatement& branch = Nesting.back();
  TOpenStatement elsePart{TStatement::Else};
  if (branch.Exit == kNoLabel) {
    if (branch.Part.Dead) DropDeadPart(branch.Part);
    else elsePart.Part = DeadHere();
  } else {
    elsePart.Exit = NewLabel();
    AddJump(TJumpKind::Branch, elsePart.Exit);
    Place(branch.Exit);
  }
  branch = elsePart;
  return Block.Refusal.empty();
}

bool TRcxCompiler::Endif() {
  if (Nesting.empty() || (Nesting.back().Kind != TStatement::If && Nesting.back().Kind != TStatement::Else))
    return Refuse("Endif without its If");
  DropDeadPart(Nesting.back().Part);
  Place(Nesting.back().Exit);
  Nesting.pop_back();
  return Block.Refusal.empty();
}

// ---- laying out the jumps

// Bytes of the jumps in front of each jump, and of all of them last.
std::vector<size_t> TRcxCompiler::JumpBytesBefore() const {
  std::vector<size_t> before(Jumps.size() + 1, 0);
  for (size_t i = 0; i < Jumps.size(); ++i) {
    const TJumpForm& form = JumpForms[static_cast<int>(Jumps[i].Kind)];
    before[i + 1] = before[i] + static_cast<size_t>(form.Field + (Jumps[i].Far ? 2 : 1));
  }
  return before;
}

int TRcxCompiler::Offset(size_t jump, const std::vector<size_t>& before) const {
  const TJump& j = Jumps[jump];
  const TLabel& target = Labels[static_cast<size_t>(j.Target)];
  const size_t field = j.At + before[jump] + static_cast<size_t>(JumpForms[static_cast<int>(j.Kind)].Field);
  return static_cast<int>(target.Plain + before[target.Jumps]) - static_cast<int>(field);
}

// Every jump starts near; one that does not reach its target takes the far form. That can only
// lengthen the others' offsets, so the rounds end when none grows: the smallest layout there is.
bool TRcxCompiler::ChooseForms() {
  for (bool grew = true; grew;) {
    grew = false;
    const std::vector<size_t> before = JumpBytesBefore();
    for (size_t i = 0; i < Jumps.size(); ++i) {
      if (Jumps[i].Far || Reaches(JumpForms[static_cast<int>(Jumps[i].Kind)], false, Offset(i, before))) continue;
      Jumps[i].Far = true;
      grew = true;
    }
  }
  const std::vector<size_t> before = JumpBytesBefore();
  for (size_t i = 0; i < Jumps.size(); ++i)
    if (!Reaches(JumpForms[static_cast<int>(Jumps[i].Kind)], true, Offset(i, before)))
      return Refuse("a block too long for the brick's branches");
  return true;
}

// The plain bytes with each jump in its place.
void TRcxCompiler::LayOut() {
  for (const TJump& j : Jumps)
    if (!Labels[static_cast<size_t>(j.Target)].Placed) {
      Refuse("a loop, while or if left open");
      return;
    }
  if (!ChooseForms()) return;
  const std::vector<size_t> before = JumpBytesBefore();
  std::vector<uint8_t> code;
  code.reserve(Block.Code.size() + before.back());
  size_t plain = 0;
  for (size_t i = 0; i < Jumps.size(); ++i) {
    const TJump& j = Jumps[i];
    const TJumpForm& form = JumpForms[static_cast<int>(j.Kind)];
    code.insert(code.end(), Block.Code.begin() + static_cast<std::ptrdiff_t>(plain),
                Block.Code.begin() + static_cast<std::ptrdiff_t>(j.At));
    plain = j.At;
    code.push_back(j.Far ? form.Far : form.Near);
    if (j.Kind == TJumpKind::Test) code.insert(code.end(), j.Operands.begin(), j.Operands.end());
    AppendOffset(code, j.Kind == TJumpKind::Branch, j.Far, Offset(i, before));
  }
  code.insert(code.end(), Block.Code.begin() + static_cast<std::ptrdiff_t>(plain), Block.Code.end());
  Block.Code = std::move(code);
  Block.Statements = Marks.Spans(before, Block.Code.size());
}

TCompiledBlock TRcxCompiler::Finish() {
  if (!Nesting.empty()) Refuse("a loop, while or if left open");
  if (Block.Refusal.empty()) LayOut();
  if (Block.Code.size() > 0xFFFF) Refuse("more byte code than a download can announce");
  Open = false;
  TCompiledBlock done = std::move(Block);
  Block = TCompiledBlock{};
  Jumps.clear();
  Labels.clear();
  Nesting.clear();
  CountersInUse = 0;
  Marks.Clear();
  return done;
}
