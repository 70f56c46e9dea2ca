// Where each statement's bytes went, through the jumps laid out at the close: every span covers
// exactly the bytes its statement made, in order, with no gap and no overlap.
#include <gtest/gtest.h>

#include <functional>

#include "compiler/rcx_compiler.h"

namespace {

constexpr int VAR = 0, CON = 2, EQ = 2;
const std::vector<uint8_t> Beep = {0x51, 0x01};

struct TCase {
  const char* Name;
  std::function<void(TRcxCompiler&)> Build;  // each call after a Statement() mark
  std::vector<TStatementSpan> Expected;
};

void Mark(TRcxCompiler& c, const std::function<void()>& call) {
  c.Statement();
  call();
}

const TCase Cases[] = {
    {"PlainAndClosing",
     [](TRcxCompiler& c) {
       Mark(c, [&] { c.Instruction(Beep); });
       Mark(c, [&] { c.Instruction({0x43, 0x02, 0x64, 0x00}); });
       c.Statement();  // the closing call
     },
     {{0, 2}, {2, 6}, {6, 6}}},
    {"IfElseJumpsBelongToTheirStatements",
     [](TRcxCompiler& c) {
       Mark(c, [&] { c.If(VAR, 1, EQ, CON, 5); });   // test and branch near: 7 bytes
       Mark(c, [&] { c.Instruction(Beep); });
       Mark(c, [&] { c.Else(); });                    // branch near: 2 bytes
       Mark(c, [&] { c.Instruction(Beep); });
       Mark(c, [&] { c.Endif(); });
     },
     {{0, 7}, {7, 9}, {9, 11}, {11, 13}, {13, 13}}},
    {"CountedLoop",
     [](TRcxCompiler& c) {
       Mark(c, [&] { c.Loop(CON, 3); });   // set counter 3, decrement near 2
       Mark(c, [&] { c.Instruction(Beep); });
       Mark(c, [&] { c.Endloop(); });      // branch back 2
     },
     {{0, 5}, {5, 7}, {7, 9}}},
    {"ConstantConditionMakesNoBytes",
     [](TRcxCompiler& c) {
       Mark(c, [&] { c.While(CON, 1, EQ, CON, 1); });
       Mark(c, [&] { c.Instruction(Beep); });
       Mark(c, [&] { c.Endwhile(); });
     },
     {{0, 0}, {0, 2}, {2, 4}}},
};

class StatementSpans : public ::testing::TestWithParam<TCase> {};

TEST_P(StatementSpans, CoverTheStatementsBytes) {
  TRcxCompiler c;
  c.Begin(TBlockKind::Task, 0);
  GetParam().Build(c);
  const TCompiledBlock block = c.Finish();
  ASSERT_TRUE(block.Refusal.empty()) << block.Refusal;
  ASSERT_EQ(block.Statements.size(), GetParam().Expected.size());
  for (size_t i = 0; i < block.Statements.size(); ++i) {
    EXPECT_EQ(block.Statements[i].Begin, GetParam().Expected[i].Begin) << "statement " << i;
    EXPECT_EQ(block.Statements[i].End, GetParam().Expected[i].End) << "statement " << i;
  }
  EXPECT_EQ(block.Statements.back().End, block.Code.size());
}

INSTANTIATE_TEST_SUITE_P(Blocks, StatementSpans, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A far jump lengthens the statement that holds it, and every later span moves with it.
TEST(StatementSpansFar, FollowTheFarForm) {
  TRcxCompiler c;
  c.Begin(TBlockKind::Task, 0);
  Mark(c, [&] { c.If(VAR, 1, EQ, CON, 5); });
  for (int i = 0; i < 150; ++i) Mark(c, [&] { c.Instruction(Beep); });
  Mark(c, [&] { c.Endif(); });
  const TCompiledBlock block = c.Finish();
  ASSERT_EQ(block.Statements.size(), 152u);
  EXPECT_EQ(block.Statements[0].End, 8u);  // the far test: opcode, five operands, two offset bytes
  EXPECT_EQ(block.Statements[1].Begin, 8u);
  EXPECT_EQ(block.Statements[150].End, block.Code.size());
}

}  // namespace
