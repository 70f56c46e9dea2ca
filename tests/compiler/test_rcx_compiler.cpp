// The byte code of every block form, byte for byte, each jump in the shortest form that reaches,
// and the programs the brick cannot hold.
#include <gtest/gtest.h>

#include <functional>

#include "compiler/rcx_compiler.h"
#include "tower/rcx_frame.h"
#include "sim/sim_rcx.h"

namespace {

// These numbers go into the code as they are: Loop(CON, 3) begins 0x82, 0x02, 0x03 and Loop(RAN,
// 9) begins 0x82, 0x04, 0x09. In a test, the first operand's number shares its byte with the
// relation, which takes the top two bits.
constexpr int VAR = 0, TIMER = 1, CON = 2, RAN = 4, SENVAL = 9;
// Operators as If and While take them, not as the code holds them. In a test's top two bits, 0
// jumps on first <= second, 1 on >=, 2 on != and 3 on ==. So If(v0 GT 10) becomes "10 >= v0,
// skip", with 0x42 = relation 1 and source CON. A bare 3 given to While means "not equal"; 4 is
// refused.
constexpr int GT = 0, LT = 1, EQ = 2;
const TBytes Beep = {0x51, 0x01};
const TBytes Sweep = {0x51, 0x02};

// Build makes its calls between Begin and Finish, so a case holds the block's body alone. Expected
// is the complete code, so a stray byte at either end fails the case too.
struct TCase {
  const char* Name;
  TBlockKind Kind;
  std::function<void(TRcxCompiler&)> Build;
  TBytes Expected;
};

TBytes Repeat(const TBytes& bytes, int times) {
  TBytes all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), bytes.begin(), bytes.end());
  return all;
}

// Lets an expected code mix short literal runs with long fillers from Repeat or Filler, in the
// order given.
TBytes Join(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Jump distances in these bytes count from the offset's own first byte. A near branch back sets
// 0x80 and adds the size, so 0x85 is 5 back. The far branch, 0x72, keeps the sign and seven bits
// of size in its low byte and the rest in the next: 0x85, 0x01 is 5 + 128 = 133 back. A near test
// or decrement (0x85, 0x37) goes forward with an unsigned byte.
const TCase Cases[] = {
    {"PlainInstructions", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // Plain instructions pass through unchanged, and Finish adds no closing byte after them.
       c.Instruction(Beep);
       c.Instruction({0x21, 0x81});
       c.Instruction({0x43, 0x02, 0x64, 0x00});
       c.Instruction({0x21, 0x41});
     },
     {0x51, 0x01, 0x21, 0x81, 0x43, 0x02, 0x64, 0x00, 0x21, 0x41}},
    {"CountedLoopNear", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // The decrement's offset sits at byte 4, and 4 + 5 = 9 is the end of the code. The branch's
       // offset sits at byte 8, and 8 - 5 = 3 is the decrement, not the 0x82 that sets the count;
       // a jump to byte 0 would set the count anew on each round.
       c.Loop(CON, 3);
       c.Instruction(Beep);
       c.Endloop();
     },
     {0x82, 0x02, 0x03, 0x37, 0x05, 0x51, 0x01, 0x27, 0x85}},
    // A count from variable 7 is checked first: above 255 the error sound and the end of the
    // program, below 1 a jump past the loop.
    {"CountedLoopFromVariable", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // The first test, 255 >= v7, jumps 4 to pass the three bytes 0x51, 0x04, 0x50. The second,
       // 0 >= v7, jumps 8 to pass the seven bytes of the loop itself.
       c.Loop(VAR, 7);
       c.Endloop();
     },
     {0x85, 0x42, 0x00, 0xFF, 0x00, 0x07, 0x04, 0x51, 0x04, 0x50, 0x85, 0x42, 0x00, 0x00, 0x00, 0x07, 0x08, 0x82,
      0x00, 0x07, 0x37, 0x03, 0x27, 0x83}},
    {"CountedLoopFarBack", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // The two jumps pick their forms separately. With a body of 130 bytes the way out is 1 +
       // 130 + 3 = 134, which still fits the decrement's byte (0x86), while the way back is 133
       // and needs the far branch.
       c.Loop(RAN, 9);
       for (int i = 0; i < 65; ++i) c.Instruction(Beep);
       c.Endloop();
     },
     Join({{0x82, 0x04, 0x09, 0x37, 0x86}, Repeat(Beep, 65), {0x72, 0x85, 0x01}})},
    {"CountedLoopFarBoth", TBlockKind::Task,
     [](TRcxCompiler& c) {
       c.Loop(CON, 2);
       for (int i = 0; i < 130; ++i) c.Instruction(Beep);
       c.Endloop();
     },
     // body 260 bytes: exit = 3 + 260 + 3 - 1 = 265 = 0x109, back = 3 + 260 + 1 = 264 = 0x208 (sign-magnitude)
     Join({{0x82, 0x02, 0x02, 0x92, 0x09, 0x01}, Repeat(Beep, 130), {0x72, 0x88, 0x02}})},
    {"ForeverLoop", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // A constant count of 0 means forever: there is no count to set or decrement, just the
       // branch back over the body.
       c.Loop(CON, 0);
       c.Instruction(Beep);
       c.Endloop();
     },
     {0x51, 0x01, 0x27, 0x83}},
    {"IfElseWithConstantSecond", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // The constant lands in the test's two-byte first operand and the variable in the one-byte
       // second. The test jumps 5, past the Beep and the two-byte branch, to the Else part; the
       // branch after the Beep jumps 3, past the Sweep.
       c.If(VAR, 0, GT, CON, 10);
       c.Instruction(Beep);
       c.Else();
       c.Instruction(Sweep);
       c.Endif();
     },
     {0x85, 0x42, 0x00, 0x0A, 0x00, 0x00, 0x05, 0x51, 0x01, 0x27, 0x03, 0x51, 0x02}},
    {"IfOperandsInOrder", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // With no constant to place, the operands stay in the order given. EQ turns into the skip
       // on "not equal": 0x81 is relation 2 with source TIMER.
       c.If(TIMER, 2, EQ, SENVAL, 1);
       c.Instruction(Beep);
       c.Endif();
     },
     {0x85, 0x81, 0x09, 0x02, 0x00, 0x01, 0x03, 0x51, 0x01}},
    {"IfConstantFirstNegative", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // The constant is already first, so nothing is swapped: the skip is taken on -2 >= v31. The
       // value is two's complement, low byte first: 0xFE, 0xFF.
       c.If(CON, -2, LT, VAR, 31);
       c.Endif();
     },
     {0x85, 0x42, 0x00, 0xFE, 0xFF, 0x1F, 0x01}},
    {"WhileSwapsLessThan", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // Leaving on v1 >= 5 is written as 5 <= v1, relation 0, which puts the constant first. The
       // branch back of 10 reaches the test itself, so the condition is tried again before each
       // round.
       c.While(VAR, 1, LT, CON, 5);
       c.Instruction(Beep);
       c.Endwhile();
     },
     {0x85, 0x02, 0x00, 0x05, 0x00, 0x01, 0x05, 0x51, 0x01, 0x27, 0x8A}},
    {"IfConstantTrueHasNoTest", TBlockKind::Task,
     [](TRcxCompiler& c) {
       c.If(CON, 1, GT, CON, 0);
       c.Instruction(Beep);
       c.Endif();
     },
     {0x51, 0x01}},
    // Two constants compared: the part that can never run is not in the code, nor any test.
    {"IfConstantFalseKeepsTheElse", TBlockKind::Task,
     [](TRcxCompiler& c) {
       c.If(CON, 0, GT, CON, 1);
       c.Instruction(Beep);
       c.Else();
       c.Instruction(Sweep);
       c.Endif();
     },
     {0x51, 0x02}},
    {"IfConstantTrueDropsTheElse", TBlockKind::Task,
     [](TRcxCompiler& c) {
       c.If(CON, 1, EQ, CON, 1);
       c.Instruction(Beep);
       c.Else();
       c.Instruction(Sweep);
       c.Endif();
       c.Instruction(Beep);
     },
     {0x51, 0x01, 0x51, 0x01}},
    {"IfConstantFalseWithNestedBlocks", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // The Sweep before and the Beep after show that just the dead part goes. The loop and the
       // If inside it must still pair with their own Endloop and Endif, or the outer Endif would
       // close the wrong block.
       c.Instruction(Sweep);
       c.If(CON, 1, EQ, CON, 2);
       c.Loop(CON, 2);
       c.If(VAR, 0, EQ, VAR, 1);
       c.Instruction(Beep);
       c.Endif();
       c.Endloop();
       c.Endif();
       c.Instruction(Beep);
     },
     {0x51, 0x02, 0x51, 0x01}},
    {"WhileConstantFalse", TBlockKind::Task,
     [](TRcxCompiler& c) {
       c.While(CON, 3, LT, CON, 2);
       c.Instruction(Beep);
       c.Endwhile();
     },
     {}},
    // An empty While: one test that jumps back to itself while the condition holds.
    {"EmptyWhileEqual", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // Here the relation is the condition itself, 3 for "equal", not its opposite. The far test
       // is used although the distance is short, because its offset is signed: 0xFFFA is -6, from
       // byte 6 back to byte 0.
       c.While(VAR, 0, EQ, VAR, 1);
       c.Endwhile();
     },
     {0x95, 0xC0, 0x00, 0x00, 0x00, 0x01, 0xFA, 0xFF}},
    {"EmptyWhileGreaterThanConstant", TBlockKind::Task,
     [](TRcxCompiler& c) {
       c.While(VAR, 1, GT, CON, 5);  // 5 < v1, that is 6 <= v1
       c.Endwhile();
     },
     {0x95, 0x02, 0x00, 0x06, 0x00, 0x01, 0xFA, 0xFF}},
    {"EmptyWhileConstantTrue", TBlockKind::Task,
     [](TRcxCompiler& c) {
       c.While(CON, 1, EQ, CON, 1);
       c.Endwhile();
     },
     {0x27, 0x81}},
    // Between two variables there is no code for the condition itself: the test and the branch back.
    {"EmptyWhileBetweenVariables", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // The four relations hold no strict "greater", and the step from 5 to 6 used for a constant
       // is not possible with a variable. So the test leaves on v0 <= v1, jumping 3 past the
       // branch, and the branch goes 8 back to the test.
       c.While(VAR, 0, GT, VAR, 1);
       c.Endwhile();
     },
     {0x85, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03, 0x27, 0x88}},
    {"NestedLoopInsideIf", TBlockKind::Sub,
     [](TRcxCompiler& c) {
       // The If's offset of 10 counts its own byte and the nine bytes of the finished loop, so the
       // inner block's size has to be settled before the outer jump.
       c.If(VAR, 3, EQ, CON, 0);
       c.Loop(CON, 2);
       c.Instruction(Beep);
       c.Endloop();
       c.Endif();
     },
     {0x85, 0x82, 0x00, 0x00, 0x00, 0x03, 0x0A, 0x82, 0x02, 0x02, 0x37, 0x05, 0x51, 0x01, 0x27, 0x85}},
    {"GosubInTask", TBlockKind::Task, [](TRcxCompiler& c) { c.Gosub(3); }, {0x17, 0x03}},
};

// GoogleTest calls this to print a parameter in its messages; without it a case would show as raw
// bytes.
void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

class BlockForms : public testing::TestWithParam<TCase> {};

// Runs for both Cases and ReachCases. Number 4 is used for tasks and subs alike; it must come back
// in the block but has no place in the code. Finish must also leave the compiler closed.
TEST_P(BlockForms, ByteForByte) {
  const TCase& tc = GetParam();
  TRcxCompiler compiler;
  compiler.Begin(tc.Kind, 4);
  tc.Build(compiler);
  const TCompiledBlock block = compiler.Finish();
  EXPECT_EQ(block.Refusal, "");
  EXPECT_EQ(block.Code, tc.Expected);
  EXPECT_EQ(block.Number, 4);
  EXPECT_FALSE(compiler.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Compiler, BlockForms, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

// Each jump at the last offset its near form reaches and one past it, both directions, and the far
// forms' own limits. The filler is a run of one-byte requests the brick steps over in byte code.
constexpr uint8_t kSteppedOver = 0x10;
const TBytes Operands01 = {0x80, 0x00, 0x00, 0x00, 0x01};  // test: v0 != v1, so that If(v0 EQ v1) skips

// The whole run goes to the compiler as one Instruction, so a case can set the distance a jump
// must cover to the byte.
TBytes Filler(int bytes) { return TBytes(static_cast<size_t>(bytes), kSteppedOver); }

// The test's offset is 1 + bytes in the near form and 2 + bytes in the far one, since the far
// offset is itself a byte longer. That is why 253 gives 254 and 254 gives 256, with 255 never
// seen.
void IfEqualAround(TRcxCompiler& c, int bytes) {
  c.If(VAR, 0, EQ, VAR, 1);
  c.Instruction(Filler(bytes));
  c.Endif();
}

// If(v0 EQ v1) Else filler Endif: the Else's branch jumps forward over the filler.
void ElseAround(TRcxCompiler& c, int bytes) {
  // The Then part is empty, so the test has just the Else's branch to jump: 3 when that branch is
  // near, 4 when it is far.
  c.If(VAR, 0, EQ, VAR, 1);
  c.Else();
  c.Instruction(Filler(bytes));
  c.Endif();
}

// No code stands before the filler, so the branch back covers bytes + 1.
void ForeverAround(TRcxCompiler& c, int bytes) {
  c.Loop(CON, 0);
  c.Instruction(Filler(bytes));
  c.Endloop();
}

// The branch back covers the filler, the decrement and one byte more: bytes + 3 beside a near
// decrement, bytes + 4 beside a far one. With 250 that is 253 (0xFD, 0x01), with 251 it is 255
// (0xFF, 0x01).
void CountedAround(TRcxCompiler& c, int bytes) {
  c.Loop(CON, 2);
  c.Instruction(Filler(bytes));
  c.Endloop();
}

// Forward, the near forms are used one byte short of what they encode.
const TCase ReachCases[] = {
    // test offset = 1 + body: 254 near; 255 is not used, and the far test's is 2 + body
    {"TestNearAt254", TBlockKind::Task, [](TRcxCompiler& c) { IfEqualAround(c, 253); },
     Join({{0x85}, Operands01, {0xFE}, Filler(253)})},
    {"TestFarAt256", TBlockKind::Task, [](TRcxCompiler& c) { IfEqualAround(c, 254); },
     Join({{0x95}, Operands01, {0x00, 0x01}, Filler(254)})},
    {"TestFarAt32767", TBlockKind::Task, [](TRcxCompiler& c) { IfEqualAround(c, 32765); },
     Join({{0x95}, Operands01, {0xFF, 0x7F}, Filler(32765)})},
    // forward branch offset = 1 + body: 126 near, 127 is not used
    {"BranchForwardNearAt126", TBlockKind::Task, [](TRcxCompiler& c) { ElseAround(c, 125); },
     Join({{0x85}, Operands01, {0x03, 0x27, 0x7E}, Filler(125)})},
    {"BranchForwardFarAt128", TBlockKind::Task, [](TRcxCompiler& c) { ElseAround(c, 126); },
     Join({{0x85}, Operands01, {0x04, 0x72, 0x00, 0x01}, Filler(126)})},
    // backward branch offset = -(body + 1): -127 near, -128 does not reach
    {"BranchBackNearAtMinus127", TBlockKind::Task, [](TRcxCompiler& c) { ForeverAround(c, 126); },
     Join({Filler(126), {0x27, 0xFF}})},
    {"BranchBackFarAtMinus128", TBlockKind::Task, [](TRcxCompiler& c) { ForeverAround(c, 127); },
     Join({Filler(127), {0x72, 0x80, 0x01}})},
    {"BranchBackFarAtMinus32767", TBlockKind::Task, [](TRcxCompiler& c) { ForeverAround(c, 32766); },
     Join({Filler(32766), {0x72, 0xFF, 0xFF}})},
    // decrement offset = body + 4 beside the far branch back: 254 near, 255 is not used
    {"DecrementNearAt254", TBlockKind::Task, [](TRcxCompiler& c) { CountedAround(c, 250); },
     Join({{0x82, 0x02, 0x02, 0x37, 0xFE}, Filler(250), {0x72, 0xFD, 0x01}})},
    {"DecrementFarAt256", TBlockKind::Task, [](TRcxCompiler& c) { CountedAround(c, 251); },
     Join({{0x82, 0x02, 0x02, 0x92, 0x00, 0x01}, Filler(251), {0x72, 0xFF, 0x01}})},
    // The inner branch back no longer reaches near, and its third byte pushes the test past 254.
    {"GrownBranchPushesTestFar", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // With a near branch back the test would span 1 + 127 + 2 + 124 = 254 and stay near. The
       // branch must go 128 back, so it takes three bytes; the sum is then 255, and the far test
       // holds 2 + 127 + 3 + 124 = 256. Sizes therefore have to be settled from the inside out or
       // repeated until they stand still.
       c.If(VAR, 0, EQ, VAR, 1);
       ForeverAround(c, 127);
       c.Instruction(Filler(124));
       c.Endif();
     },
     Join({{0x95}, Operands01, {0x00, 0x01}, Filler(127), {0x72, 0x80, 0x01}, Filler(124)})},
    {"NearBranchKeepsTestNear", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // The counterpart: 127 back still fits the near branch, and 1 + 126 + 2 + 125 = 254 keeps
       // the test near.
       c.If(VAR, 0, EQ, VAR, 1);
       ForeverAround(c, 126);
       c.Instruction(Filler(125));
       c.Endif();
     },
     Join({{0x85}, Operands01, {0xFE}, Filler(126), {0x27, 0xFF}, Filler(125)})},
};

INSTANTIATE_TEST_SUITE_P(Reach, BlockForms, testing::ValuesIn(ReachCases),
                         [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

// Kind matters here as well: a Gosub is accepted in a task but refused in a sub.
struct TRefusal {
  const char* Name;
  TBlockKind Kind;
  std::function<void(TRcxCompiler&)> Build;
};

// The two reach cases lie one filler byte past the largest ones in ReachCases: the test would need
// 2 + 32766 = 32768 and the branch 32767 + 1 = 32768, while both far forms end at 32767.
const TRefusal Refusals[] = {
    {"FiveNestedLoops", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // Each open counted loop holds one of the brick's four counters, so the fifth has none
       // left.
       for (int i = 0; i < 5; ++i) c.Loop(CON, 2);
       for (int i = 0; i < 5; ++i) c.Endloop();
     }},
    {"SubCallsSub", TBlockKind::Sub, [](TRcxCompiler& c) { c.Gosub(1); }},
    {"LoopLeftOpen", TBlockKind::Task, [](TRcxCompiler& c) { c.Loop(CON, 2); }},
    {"EndloopClosesIf", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // The innermost open block is an If, which Endloop may not close.
       c.If(VAR, 0, EQ, VAR, 1);
       c.Endloop();
     }},
    {"ElseTwice", TBlockKind::Task,
     [](TRcxCompiler& c) {
       c.If(VAR, 0, EQ, VAR, 1);
       c.Else();
       c.Else();
       c.Endif();
     }},
    {"RandomInComparison", TBlockKind::Task,
     [](TRcxCompiler& c) {
       // RAN is accepted as a loop count, as in CountedLoopFarBack, but not as an operand of a
       // condition.
       c.While(RAN, 5, GT, VAR, 1);
       c.Endwhile();
     }},
    {"TestBeyondTheFarReach", TBlockKind::Task, [](TRcxCompiler& c) { IfEqualAround(c, 32766); }},
    {"BranchBeyondTheFarReach", TBlockKind::Task, [](TRcxCompiler& c) { ForeverAround(c, 32767); }},
    {"UnknownOperator", TBlockKind::Task,
     [](TRcxCompiler& c) {
       c.If(VAR, 0, 4, VAR, 1);
       c.Endif();
     }},
};

void PrintTo(const TRefusal& c, std::ostream* os) { *os << c.Name; }

class Unholdable : public testing::TestWithParam<TRefusal> {};

// The results of the calls in Build are ignored, so a refusal raised midway must last until
// Finish. A block left open can be told at no earlier point. The wording of the reason is left
// free.
TEST_P(Unholdable, IsRefusedWithAReason) {
  TRcxCompiler compiler;
  compiler.Begin(GetParam().Kind, 0);
  GetParam().Build(compiler);
  EXPECT_NE(compiler.Finish().Refusal, "");
}

INSTANTIATE_TEST_SUITE_P(Compiler, Unholdable, testing::ValuesIn(Refusals),
                         [](const testing::TestParamInfo<TRefusal>& info) { return std::string(info.param.Name); });

TEST(Compiler, FourNestedLoopsFitAndFreeTheirCounters) {
  TRcxCompiler compiler;
  compiler.Begin(TBlockKind::Task, 0);
  // The second round needs the four counters that the first gave back; if Endloop kept them, its
  // first Loop would be the fifth and fail.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(compiler.Loop(CON, 2));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(compiler.Endloop());
  }
  EXPECT_EQ(compiler.Finish().Refusal, "");
}

// A part that can never run needs nothing of the loop counters: its loops and calls are dropped
// with its code, and the live part keeps what it counted.
TEST(Compiler, ADeadPartNeedsNoLoopCounters) {
  TRcxCompiler compiler;
  compiler.Begin(TBlockKind::Task, 0);
  compiler.Loop(CON, 2);
  compiler.Gosub(1);
  compiler.If(CON, 1, EQ, CON, 2);
  // Together with the live loop these make four open loops around Gosub(2). If the dead part
  // counted, Counters would be 4 and Calls[2] would be 4 as well.
  for (int i = 0; i < 3; ++i) compiler.Loop(CON, 2);
  compiler.Gosub(2);
  for (int i = 0; i < 3; ++i) compiler.Endloop();
  compiler.Endif();
  compiler.Endloop();
  const TCompiledBlock block = compiler.Finish();
  EXPECT_EQ(block.Refusal, "");
  EXPECT_EQ(block.Counters, 1);
  // Calls holds the number of loops open around the call, here the one live loop.
  EXPECT_EQ(block.Calls[1], 1);
  EXPECT_EQ(block.Calls[2], TCompiledBlock::kNoCall);
  EXPECT_EQ(block.Code, TBytes({0x82, 0x02, 0x02, 0x37, 0x05, 0x17, 0x01, 0x27, 0x85}));
}

TEST(Compiler, BeginDropsAnUnfinishedBlock) {
  TRcxCompiler compiler;
  compiler.Begin(TBlockKind::Sub, 1);
  // Two things that must not outlive the next Begin: an open loop and a sub's call of a sub.
  // Either would make Finish refuse the block if it were carried over.
  compiler.Loop(CON, 2);
  compiler.Gosub(2);
  compiler.Begin(TBlockKind::Task, 2);
  compiler.Instruction(Beep);
  const TCompiledBlock block = compiler.Finish();
  EXPECT_EQ(block.Refusal, "");
  EXPECT_EQ(block.Code, Beep);
  EXPECT_EQ(block.Kind, TBlockKind::Task);
}

}  // namespace

// ---- the compiled code run by the simulated brick

namespace {

using namespace std::chrono_literals;

// Loads a compiled block into the brick the way a download does, in one block numbered 0.
void Load(TSimRcx& brick, const TCompiledBlock& block) {
  // A failed ASSERT leaves this function but not the test that called it, which then goes on with
  // a brick that was not loaded.
  ASSERT_EQ(block.Refusal, "");
  const auto n = static_cast<uint8_t>(block.Number);
  const auto len = static_cast<uint16_t>(block.Code.size());
  const uint8_t start = block.Kind == TBlockKind::Task ? 0x25 : 0x35;
  // The announcement carries the slot number and the code length, low byte first. The brick must
  // answer with a single 0 before the code is sent.
  ASSERT_EQ(brick.Execute({start, 0, n, 0, uint8_t(len & 0xFF), uint8_t(len >> 8)}), TBytes{0});
  TBytes transfer{0x45, 0, 0, uint8_t(len & 0xFF), uint8_t(len >> 8)};
  transfer.insert(transfer.end(), block.Code.begin(), block.Code.end());
  // The checksum is taken over the code alone, without the five bytes of header before it.
  transfer.push_back(RcxFrame::Checksum(block.Code));
  ASSERT_EQ(brick.Execute(transfer), TBytes{0});
}

int SoundsPlayed(const TSimRcx& brick, int sound) {
  int count = 0;
  for (const TSimSound& played : brick.Sounds) count += played.System == sound;
  return count;
}

// Beeps and Sweeps are exact counts, so a part that runs once too often fails as surely as one
// that is skipped.
struct TRun {
  const char* Name;
  std::function<void(TRcxCompiler&)> Build;
  int16_t Var0;        // variable 0 before the task starts
  int Beeps, Sweeps;   // system sounds 1 and 2 played after the task ran to its end
};

const TRun Runs[] = {
    {"LoopRunsThreeTimes",
     [](TRcxCompiler& c) {
       c.Loop(CON, 3);
       c.Instruction(Beep);
       c.Endloop();
     },
     0, 3, 0},
    {"LoopCountFromVariable",
     [](TRcxCompiler& c) {
       c.Loop(VAR, 0);
       c.Instruction(Beep);
       c.Endloop();
     },
     5, 5, 0},
    {"FourNestedLoopsMultiply",
     [](TRcxCompiler& c) {
       // Two rounds at each of four levels give 2 * 2 * 2 * 2 = 16 beeps; the single Sweep shows
       // that the program goes on after the outermost loop.
       for (int i = 0; i < 4; ++i) c.Loop(CON, 2);
       c.Instruction(Beep);
       for (int i = 0; i < 4; ++i) c.Endloop();
       c.Instruction(Sweep);
     },
     0, 16, 1},
    {"LongLoopBody",
     [](TRcxCompiler& c) {
       c.Loop(CON, 2);
       c.Instruction(Beep);
       // The body is 2 + 100 * 5 = 502 bytes, beyond the near reach both ways, so the far
       // decrement and the far branch are really run.
       for (int i = 0; i < 100; ++i) c.Instruction({0x14, 0x01, 0x02, 0x07, 0x00});
       c.Endloop();
     },
     0, 2, 0},
    {"IfTakesThenPart",
     [](TRcxCompiler& c) {
       c.If(VAR, 0, GT, CON, 10);
       c.Instruction(Beep);
       c.Else();
       c.Instruction(Sweep);
       c.Endif();
     },
     11, 1, 0},
    {"IfTakesElsePartOnEqual",
     [](TRcxCompiler& c) {
       // The edge of the comparison: with v0 = 10 the skip "10 >= v0" is taken, so equal counts as
       // not greater.
       c.If(VAR, 0, GT, CON, 10);
       c.Instruction(Beep);
       c.Else();
       c.Instruction(Sweep);
       c.Endif();
     },
     10, 0, 1},
    {"IfLessThanConstantFirst",
     [](TRcxCompiler& c) {
       c.If(CON, 3, LT, VAR, 0);
       c.Instruction(Beep);
       c.Endif();
     },
     4, 1, 0},
    {"WhileCountsDown",
     [](TRcxCompiler& c) {
       // The body runs with v0 at 4, 3, 2 and 1; at 0 the test 0 >= v0 leaves the loop and the
       // Sweep follows.
       c.While(VAR, 0, GT, CON, 0);
       c.Instruction(Beep);
       c.Instruction({0x34, 0x00, 0x02, 0x01, 0x00});  // SubVar(0, CON, 1)
       c.Endwhile();
       c.Instruction(Sweep);
     },
     4, 4, 1},
    {"WhileNotEqualSkippedAtOnce",
     [](TRcxCompiler& c) {
       // Operator 3 is "not equal"; v0 is 7 already, so the first test leaves and the body never
       // runs.
       c.While(VAR, 0, 3, CON, 7);
       c.Instruction(Beep);
       c.Endwhile();
     },
     7, 0, 0},
};

void PrintTo(const TRun& run, std::ostream* os) { *os << run.Name; }

class RunsOnTheBrick : public testing::TestWithParam<TRun> {};

// Variable 0 must be set before StartTask, since the program may read it in its first statement.
// The check that no task is running matters for the counts: they are final once the program has
// ended.
TEST_P(RunsOnTheBrick, PlaysTheExpectedSounds) {
  TRcxCompiler compiler;
  compiler.Begin(TBlockKind::Task, 0);
  GetParam().Build(compiler);
  TSimRcx brick;
  Load(brick, compiler.Finish());
  brick.Variables[0] = GetParam().Var0;
  brick.StartTask(0);
  brick.Advance(5s);
  EXPECT_FALSE(brick.AnyTaskRunning());
  EXPECT_EQ(SoundsPlayed(brick, 1), GetParam().Beeps);
  EXPECT_EQ(SoundsPlayed(brick, 2), GetParam().Sweeps);
}

INSTANTIATE_TEST_SUITE_P(Compiler, RunsOnTheBrick, testing::ValuesIn(Runs),
                         [](const testing::TestParamInfo<TRun>& info) { return std::string(info.param.Name); });

TEST(CompilerOnTheBrick, ForeverLoopKeepsRunningAndCallsItsSub) {
  TRcxCompiler compiler;
  // The sub goes into the brick before the task that calls it. The one compiler serves both
  // blocks, as Begin starts afresh.
  compiler.Begin(TBlockKind::Sub, 2);
  compiler.Instruction(Beep);
  TSimRcx brick;
  Load(brick, compiler.Finish());
  compiler.Begin(TBlockKind::Task, 0);
  compiler.Loop(CON, 0);
  compiler.Gosub(2);
  compiler.Instruction({0x43, 0x02, 0x0A, 0x00});  // Wait(CON, 10): 100 ms
  compiler.Endloop();
  Load(brick, compiler.Finish());
  brick.StartTask(0);
  brick.Advance(1050ms);
  EXPECT_TRUE(brick.TaskRunning(0));
  // Rounds of 100 ms put beeps at 0, 100 and so on up to 1000 ms, which makes 11 within 1050 ms.
  // The lower bound of 10 allows for rounds that last slightly longer than their wait.
  EXPECT_GE(SoundsPlayed(brick, 1), 10);
  EXPECT_LE(SoundsPlayed(brick, 1), 11);
}

}  // namespace
