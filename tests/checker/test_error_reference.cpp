// The reference's error section and what it says the check lets through, held to the check itself:
// every example gives exactly its error, and every case said to pass passes with the values said.

#include <gtest/gtest.h>

#include <set>

#include "check_fixture.h"
#include "language/error_reference.h"

namespace {

TEST(ErrorReference, EveryExampleGivesExactlyItsError) {
  std::set<int> withoutExample;
  for (const TErrorReference& error : ErrorReferences) {
    if (error.Example.empty()) {
      withoutExample.insert(error.Code);
      continue;
    }
    SCOPED_TRACE(std::string(error.Example));
    ASSERT_EQ(Lines(std::string(error.Example)).size(), 2u);
    const TCheckOutcome outcome = Check(std::string(error.Example));
    EXPECT_EQ(outcome.ErrorEditor, TCheckEditor::Memo1);
    EXPECT_EQ(outcome.ErrorCode, error.Code) << outcome.Message;
  }
  // No short program gives these: an empty one, a 1501st statement, and the codes no check raises.
  EXPECT_EQ(withoutExample, (std::set<int>{0, 9, 16, 18, 21}));
  EXPECT_EQ(Check("").ErrorCode, 0);
  std::string long_program;
  for (int i = 0; i < 1501; ++i) long_program += "On(Motor_a)\r\n";
  EXPECT_EQ(Check(long_program).ErrorCode, 16);
}

struct TLetThrough {
  const char* Program;
  const char* Strings;
  int Code;            // -1: passes
  int Record;          // 0-based record whose parameters are compared
  std::array<int32_t, 5> Params;
};

TEST(ErrorReference, WhatTheCheckLetsThroughIsAsSaid) {
  const TLetThrough cases[] = {
      {"SetVar(-1,CON,1)", "", -1, 0, {-1, 2, 1, -1, -1}},
      {"SetVar($FFFFFFFF,CON,1)", "", -1, 0, {-1, 2, 1, -1, -1}},
      {"SetVar(TIMER,CON,5)", "", -1, 0, {1, 2, 5, -1, -1}},
      {"BeginOfTask(Main) While(VAR,1,-1,CON,0)\r\nEndwhile() Endoftask()", "", -1, 1, {0, 1, -1, 2, 0}},
      {"StartTask(Slot_5)", "", -1, 0, {4, -1, -1, -1, -1}},
      {"ClearTimer(sensor_3)", "", -1, 0, {2, -1, -1, -1, -1}},
      {"StartTask(minus)", "#define(minus,-4)", 20, 0, {}},
      {"On(big)", "#define(big,20)", -1, 0, {20, -1, -1, -1, -1}},
      {"On(minus)", "#define(minus,-4)", 22, 0, {}},
      {"On(4)", "", 22, 0, {}},
      {"On(Motor_a) ", "", 17, 0, {}},
      {"On(Motor_a)\r\n   ", "", 17, 0, {}},
      {"On(Motor_a)\r\n\r\n{ the end }", "", -1, 0, {0, -1, -1, -1, -1}},
      {"\tOn(Motor_a)", "", 3, 0, {}},
      {"ClearPBMessage()", "", 3, 0, {}},
  };
  for (const TLetThrough& c : cases) {
    SCOPED_TRACE(c.Program);
    TCheckerSession session;
    const TCheckOutcome outcome = RunCheck(session, Lines(c.Program), Lines(c.Strings));
    EXPECT_EQ(outcome.ErrorCode, c.Code) << outcome.Message;
    if (c.Code < 0) {
      EXPECT_EQ(session.Program.CommandList[c.Record].Params, c.Params);
    }
  }
}

}  // namespace
