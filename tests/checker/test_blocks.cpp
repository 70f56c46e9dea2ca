#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/blocks.h"
#include "checker/check_fixture.h"

namespace {

constexpr int Passes = -1;

// Statements one per line, so a block error selects exactly one line.
const std::string Task = "BeginOfTask(Main)";  // 17 characters; the next line starts at 19
const std::string EndTask = "Endoftask()";
const std::string LoopCon = "Loop(CON,2)";          // 11
const std::string EndLoop = "Endloop()";            //  9
const std::string IfVar = "If(VAR,0,EQ,CON,0)";     // 18
const std::string ElseOf = "Else()";                //  6
const std::string EndIf = "Endif()";                //  7
const std::string WhileVar = "While(VAR,0,EQ,CON,0)";
const std::string EndWhile = "Endwhile()";

struct TBlockCase {
  std::string Name;
  std::vector<std::string> Lines;
  int Code;
  int SelStart = 0;
  int SelLength = 0;
};

const TBlockCase BlockCases[] = {
    {"immediate commands only", {"On(Motor_A)", "SetEvent(VAR,0,1)", "PBTxPower(1)"}, Passes},
    {"loop outside a task", {LoopCon}, 45, 0, 11},
    {"immediate command in a task", {Task, "SetEvent(VAR,0,1)", EndTask}, 44, 19, 17},
    {"ResumeTask outside", {"ResumeTask(1)"}, 45, 0, 13},
    {"ResumeTask in a sub", {"BeginOfSub(1)", "ResumeTask(1)", "EndofSub()"}, 44, 15, 13},
    {"sub inside a task", {Task, "BeginOfSub(1)", EndTask}, 39, 19, 13},
    {"task inside a task", {Task, "BeginOfTask(1)"}, 38, 19, 14},
    {"task inside a sub", {"BeginOfSub(1)", "BeginOfTask(1)"}, 38, 15, 14},
    {"program ends in a task", {Task, "On(Motor_A)"}, 42, 19, 11},
    {"program ends in a sub", {"BeginOfSub(1)", "On(Motor_A)"}, 40, 15, 11},
    {"Endoftask in a sub", {"BeginOfSub(1)", EndTask}, 40, 15, 11},
    {"Endoftask outside", {EndTask}, 41, 0, 11},
    {"EndofSub in a task", {Task, "EndofSub()"}, 42, 19, 10},
    {"EndofSub outside", {"EndofSub()"}, 43, 0, 10},
    {"task then sub", {Task, LoopCon, EndLoop, EndTask, "BeginOfSub(7)", "Wait(CON,1)", "EndofSub()"}, Passes},
    {"If Else Endif", {Task, IfVar, ElseOf, EndIf, EndTask}, Passes},
    {"If Else Else Endif", {Task, IfVar, ElseOf, ElseOf, EndIf, EndTask}, 37, 47, 6},
    {"If Else at the end", {Task, IfVar, ElseOf, EndTask}, 35, 39, 6},
    {"Loop If Endloop Endif", {Task, LoopCon, IfVar, EndLoop, EndIf, EndTask}, 37, 52, 9},
    {"last opener first", {Task, LoopCon, EndLoop, EndIf, IfVar, EndTask}, 35, 52, 18},
    {"Loop Loop Endloop", {Task, LoopCon, LoopCon, EndLoop, EndTask}, 35, 19, 11},
    {"Loop Else Endloop", {Task, LoopCon, ElseOf, EndLoop, EndTask}, Passes},
    {"While closed in a later task", {Task, WhileVar, EndTask, Task, EndWhile, EndTask}, Passes},
    {"stray closers", {Task, EndLoop, EndIf, EndTask}, 36, 19, 9},
    {"stray closer after a pair", {Task, LoopCon, EndLoop, EndIf, EndTask}, 36, 43, 7},
    {"stray Else", {Task, ElseOf, EndTask}, 36, 19, 6},
    {"placement before blocks", {Task, EndIf, "SetEvent(VAR,0,1)", EndTask}, 44, 28, 17},
    {"nested pairs", {Task, WhileVar, IfVar, LoopCon, EndLoop, ElseOf, EndIf, EndWhile, EndTask}, Passes},
};

TEST(CheckBlocks, PlacementTasksSubsAndPairs) {
  for (const TBlockCase& c : BlockCases) {
    SCOPED_TRACE(c.Name);
    const std::string text = Join(c.Lines);
    TCheckOutcome outcome = Check(text);
    if (c.Code == Passes) {
      EXPECT_TRUE(outcome.Checked) << outcome.Message;
      EXPECT_EQ(outcome.ErrorEditor, TCheckEditor::None);
      continue;
    }
    EXPECT_FALSE(outcome.Checked);
    EXPECT_EQ(outcome.ErrorCode, c.Code) << outcome.Message;
    EXPECT_EQ(outcome.SelStart, c.SelStart);
    EXPECT_EQ(outcome.SelLength, c.SelLength);
    EXPECT_EQ(outcome.CodeLines.size(), c.Lines.size()) << "the scan stored every statement";
  }
}

TEST(CheckBlocks, SelectsTheWholeStatementWithItsLeadingText) {
  const std::string text = "BeginOfTask(Main) Endoftask() {done}  Endoftask( x )";
  TCheckOutcome outcome = Check(text);
  EXPECT_EQ(outcome.ErrorCode, 41);
  EXPECT_EQ(outcome.Message, "Error 41 beginOfTask missing");
  EXPECT_EQ(Selected(text, outcome.SelStart, outcome.SelLength), " {done}  Endoftask( x )");
}

TEST(CheckBlocks, DeepNestingUpToTheRecordLimit) {
  std::vector<std::string> lines{Task};
  for (int i = 0; i < 749; ++i) lines.push_back(LoopCon);
  for (int i = 0; i < 749; ++i) lines.push_back(EndLoop);
  lines.push_back(EndTask);
  EXPECT_TRUE(Check(Join(lines)).Checked);

  lines.erase(lines.end() - 2);  // one Endloop short: the first Loop stays open
  TCheckOutcome open = Check(Join(lines));
  EXPECT_EQ(open.ErrorCode, 35);
  EXPECT_EQ(open.SelStart, 19);
}

TEST(RemoveBlockEntries, ClosesTheGapInOrder) {
  TBlockState blocks;
  for (int16_t i = 1; i <= 5; ++i) blocks.BlockStack[i - 1] = {i, static_cast<int16_t>(i * 10)};
  blocks.BlockDepth = 5;
  blocks.OpenerIndex = 2;
  RemoveBlockEntries(blocks, 3);
  ASSERT_EQ(blocks.BlockDepth, 2);
  EXPECT_EQ(blocks.BlockStack[0].Record, 10);
  EXPECT_EQ(blocks.BlockStack[1].Record, 50);
}

}  // namespace
