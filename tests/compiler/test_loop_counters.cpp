// The brick's four loop counters: what a block's loops and sub calls need of them, the refusal of
// the download that would make a task and its sub need more, in either order, and a loop count
// from a variable run on the simulated brick, above 255 included.
#include <gtest/gtest.h>

#include <chrono>

#include "compiler/loop_counters.h"
#include "compiler/rcx_compiler.h"
#include "tower/rcx_frame.h"
#include "sim/sim_rcx.h"

namespace {

using namespace std::chrono_literals;

constexpr int VAR = 0, CON = 2;
const TBytes Beep = {0x51, 0x01};
const TBytes Sweep = {0x51, 0x02};
constexpr int kErrorSound = 4;

TCompiledBlock Nested(TBlockKind kind, int number, int loops, int callsSub = -1) {
  TRcxCompiler compiler;
  compiler.Begin(kind, number);
  for (int i = 0; i < loops; ++i) compiler.Loop(CON, 2);
  if (callsSub >= 0) compiler.Gosub(callsSub);
  else compiler.Instruction(Beep);
  for (int i = 0; i < loops; ++i) compiler.Endloop();
  return compiler.Finish();
}

TEST(LoopCounters, ABlockTellsWhatItsLoopsAndCallsNeed) {
  TRcxCompiler compiler;
  compiler.Begin(TBlockKind::Task, 0);
  compiler.Loop(CON, 2);
  compiler.Gosub(1);
  compiler.Loop(VAR, 3);
  compiler.Loop(CON, 0);  // forever: no counter
  compiler.Gosub(2);
  compiler.Endloop();
  compiler.Endloop();
  compiler.Endloop();
  compiler.Loop(CON, 4);
  compiler.Gosub(1);
  compiler.Endloop();
  const TCompiledBlock block = compiler.Finish();
  EXPECT_EQ(block.Refusal, "");
  EXPECT_EQ(block.Counters, 2);
  EXPECT_EQ(block.Calls[1], 1);
  EXPECT_EQ(block.Calls[2], 2);
  EXPECT_EQ(block.Calls[0], TCompiledBlock::kNoCall);
}

struct TPairCase {
  const char* Name;
  int TaskLoops;    // loops open around the call in task 0
  int SubLoops;     // nested loops in sub 1
  bool SubFirst;    // the sub is downloaded before the task
  bool Refused;     // the second download is refused
};

const TPairCase PairCases[] = {
    // name                       task sub  sub first refused
    {"FourInSubOneAroundCall",    1,   4,   true,     true},
    {"FourInSubTaskFirst",        1,   4,   false,    true},
    {"FourAroundCallOneInSub",    4,   1,   true,     true},
    {"FourAroundCallSubLater",    4,   1,   false,    true},
    {"TwoAndTwoFit",              2,   2,   true,     false},
    {"ThreeAndOneFit",            3,   1,   false,    false},
    {"FourAroundCallNoLoopInSub", 4,   0,   true,     false},
};

class Pair : public testing::TestWithParam<TPairCase> {};

TEST_P(Pair, TheDownloadThatWouldOverflowIsRefused) {
  const TPairCase& c = GetParam();
  const TCompiledBlock task = Nested(TBlockKind::Task, 0, c.TaskLoops, 1);
  const TCompiledBlock sub = Nested(TBlockKind::Sub, 1, c.SubLoops);
  TLoopCounters counters;
  const TCompiledBlock& first = c.SubFirst ? sub : task;
  const TCompiledBlock& second = c.SubFirst ? task : sub;
  EXPECT_EQ(counters.Clash(first), "");
  counters.Downloaded(first);
  const std::string clash = counters.Clash(second);
  EXPECT_EQ(!clash.empty(), c.Refused) << clash;
  if (c.Refused) {
    EXPECT_NE(clash.find("ask 0"), std::string::npos) << clash;
    EXPECT_NE(clash.find("ub 1"), std::string::npos) << clash;
  }
}

INSTANTIATE_TEST_SUITE_P(LoopCounters, Pair, testing::ValuesIn(PairCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A sub downloaded again with fewer loops fits; deleting or choosing another slot forgets.
TEST(LoopCounters, WhatTheSlotHoldsNow) {
  TLoopCounters counters;
  counters.Downloaded(Nested(TBlockKind::Task, 0, 2, 1));
  EXPECT_NE(counters.Clash(Nested(TBlockKind::Sub, 1, 3)), "");
  EXPECT_EQ(counters.Clash(Nested(TBlockKind::Sub, 1, 2)), "");
  EXPECT_EQ(counters.Clash(Nested(TBlockKind::Sub, 2, 4)), "");  // a sub the task does not call
  counters.Downloaded(Nested(TBlockKind::Sub, 1, 2));
  EXPECT_NE(counters.Clash(Nested(TBlockKind::Task, 3, 3, 1)), "");
  counters.SelectSlot(2);
  EXPECT_EQ(counters.Clash(Nested(TBlockKind::Sub, 1, 4)), "");
  counters.SelectSlot(-1);
  counters.TaskDeleted(0);
  EXPECT_EQ(counters.Clash(Nested(TBlockKind::Sub, 1, 4)), "");
  counters.AllSubsDeleted();
  EXPECT_EQ(counters.Clash(Nested(TBlockKind::Task, 3, 4, 1)), "");
  counters.Downloaded(Nested(TBlockKind::Sub, 1, 2));
  counters.Forget();
  EXPECT_EQ(counters.Clash(Nested(TBlockKind::Task, 3, 4, 1)), "");
}

// ---- a count from a variable, run on the simulated brick

void Load(TSimRcx& brick, const TCompiledBlock& block) {
  ASSERT_EQ(block.Refusal, "");
  const auto len = static_cast<uint16_t>(block.Code.size());
  ASSERT_EQ(brick.Execute({0x25, 0, 0, 0, uint8_t(len & 0xFF), uint8_t(len >> 8)}), TBytes{0});
  TBytes transfer(5 + block.Code.size() + 1);
  transfer[0] = 0x45;
  transfer[3] = uint8_t(len & 0xFF);
  transfer[4] = uint8_t(len >> 8);
  std::copy(block.Code.begin(), block.Code.end(), transfer.begin() + 5);
  transfer.back() = RcxFrame::Checksum(block.Code);
  ASSERT_EQ(brick.Execute(transfer), TBytes{0});
}

int Played(const TSimRcx& brick, int sound) {
  int count = 0;
  for (const TSimSound& played : brick.Sounds) count += played.System == sound;
  return count;
}

struct TCountCase {
  int16_t Count;  // variable 0 when the loop starts
  int Beeps;      // times the body ran
  bool GoesOn;    // the statement after the loop ran (else the program stopped with the error sound)
};

class VariableCount : public testing::TestWithParam<TCountCase> {};

TEST_P(VariableCount, LoopsAsAskedOrStopsTheProgram) {
  TRcxCompiler compiler;
  compiler.Begin(TBlockKind::Task, 0);
  compiler.Loop(VAR, 0);
  compiler.Instruction(Beep);
  compiler.Endloop();
  compiler.Instruction(Sweep);
  TSimRcx brick;
  Load(brick, compiler.Finish());
  brick.Variables[0] = GetParam().Count;
  brick.StartTask(0);
  brick.Advance(10s);
  EXPECT_FALSE(brick.AnyTaskRunning());
  EXPECT_EQ(Played(brick, 1), GetParam().Beeps);
  EXPECT_EQ(Played(brick, 2), GetParam().GoesOn ? 1 : 0);
  EXPECT_EQ(Played(brick, kErrorSound), GetParam().GoesOn ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(LoopCounters, VariableCount,
                         testing::Values(TCountCase{3, 3, true}, TCountCase{255, 255, true}, TCountCase{0, 0, true},
                                         TCountCase{-3, 0, true}, TCountCase{256, 0, false},
                                         TCountCase{300, 0, false}),
                         [](const auto& info) {
                           const int count = info.param.Count;
                           return (count < 0 ? "minus" + std::to_string(-count) : std::to_string(count));
                         });

}  // namespace
