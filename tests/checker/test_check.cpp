/*
 * Runs the whole check through RunCheck and compares the outcome that both editors would show. The
 * text for Memo2 is read into the session's UserStrings first, then the text for Memo1 is scanned
 * into the session's Program, and then the block rules are applied, so a failure in one stage
 * hides what a later stage would have found. The session outlives a call, which is why several
 * tests run it twice or set it up beforehand. Code lines, message and selection belong to a single
 * outcome.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "checker/check_fixture.h"
#include "checker/user_strings.h"

namespace {

// Ten source lines give nine records, as the comment in braces stores nothing. Tests below rely on
// this count and on the order of the statements.
const std::string SmallProgram = Join({
    "{ drive forward while the touch sensor is free }",
    "SetSensorType(sensor_1, switch_type)",
    "BeginOfTask(Main)",
    "  SetFwd(Motor_A+Motor_C)",
    "  On(Motor_A+Motor_C)",
    "  While(SENVAL, 0, EQ, CON, 0)",
    "    Wait(CON, 10)",
    "  Endwhile()",
    "  Off(Motor_A+Motor_C)",
    "Endoftask()",
});

TEST(RunCheck, ACleanProgramTurnsCheckedOn) {
  TCheckerSession session;
  TCheckOutcome outcome = RunCheck(session, Lines(SmallProgram), {});
  EXPECT_TRUE(outcome.Checked);
  EXPECT_FALSE(outcome.UserStringsFailed);
  EXPECT_EQ(outcome.ErrorEditor, TCheckEditor::None);
  EXPECT_EQ(outcome.Focus, TCheckEditor::Memo1);
  EXPECT_EQ(session.Program.CommandCount, 9);
  ASSERT_EQ(outcome.CodeLines.size(), 9u);
  // A code line is the command number and five parameters, with -1 for an unused one.
  // SetSensorType(sensor_1, switch_type) gives 37 0 1, and the fifth record, the While, fills all
  // five: SENVAL 9, 0, EQ 2, CON 2, 0.
  EXPECT_EQ(outcome.CodeLines[0], "37 0 1 -1 -1 -1 ");
  EXPECT_EQ(outcome.CodeLines[4], "22 9 0 2 2 0 ");
}

TEST(RunCheck, AnEmptySourceHasNoCode) {
  TCheckerSession session;
  // A count left over from an earlier program, so that the 0 expected below can come only from
  // RunCheck resetting it.
  session.Program.CommandCount = 7;
  TCheckOutcome outcome = RunCheck(session, {}, {});
  EXPECT_EQ(outcome.ErrorCode, 0);
  EXPECT_EQ(outcome.Message, "Error 0 No Code");
  EXPECT_EQ(outcome.SelStart, 0);
  EXPECT_EQ(outcome.SelLength, 0);
  EXPECT_EQ(session.Program.CommandCount, 0);
}

TEST(RunCheck, AFailedStringReadLeavesTheProgramAlone) {
  TCheckerSession session;
  ASSERT_TRUE(RunCheck(session, Lines(SmallProgram), {}).Checked);
  const std::string memo2 = "#define(speed,3)\r\n#define(GT,1)";
  // Foo() alone would end in error 3. The code here is -1 because GT is a built-in name and the
  // string read fails before the program is scanned.
  TCheckOutcome outcome = RunCheck(session, Lines("Foo()"), Lines(memo2));
  EXPECT_TRUE(outcome.UserStringsFailed);
  EXPECT_FALSE(outcome.Checked);
  EXPECT_EQ(outcome.Focus, TCheckEditor::Memo2);
  EXPECT_EQ(outcome.ErrorEditor, TCheckEditor::Memo2);
  EXPECT_EQ(outcome.ErrorCode, -1);
  EXPECT_EQ(outcome.Message, "String exists");
  EXPECT_EQ(Selected(memo2, outcome.SelStart, outcome.SelLength), "GT");
  EXPECT_TRUE(outcome.CodeLines.empty());
  EXPECT_EQ(session.Program.CommandCount, 9) << "the last checked program stays";
}

TEST(RunCheck, DefinitionsLastUntilTheStringEditorHoldsTextAgain) {
  TCheckerSession session;
  const TLines usesSpeed = Lines("SetVar(speed, CON, 1)");
  EXPECT_TRUE(RunCheck(session, usesSpeed, Lines("#define(speed,3)")).Checked);
  EXPECT_TRUE(RunCheck(session, usesSpeed, {}).Checked) << "no lines: the table is kept";
  // One empty line is not the same input as no lines: it replaces the table with an empty one, so
  // speed is then an unknown variable, error 23.
  TCheckOutcome emptied = RunCheck(session, usesSpeed, TLines{""});
  EXPECT_EQ(emptied.ErrorCode, 23) << "an empty line is read and empties the table";
  EXPECT_TRUE(session.UserStrings.empty());
}

TEST(RunCheck, ScanErrorsKeepTheRecordsStoredBeforeThem) {
  TCheckerSession session;
  TCheckOutcome outcome = RunCheck(session, Lines("On(Motor_A)\r\nOff(Motor_Z)"), {});
  EXPECT_FALSE(outcome.Checked);
  EXPECT_EQ(outcome.ErrorCode, 22);
  // The first statement takes 11 characters and its CR LF two, then "Off(" four, so Motor_Z starts
  // at 17 counted from 0.
  EXPECT_EQ(outcome.SelStart, 17);
  EXPECT_EQ(outcome.SelLength, 7);
  EXPECT_EQ(session.Program.CommandCount, 1);
  EXPECT_EQ(outcome.CodeLines.size(), 1u);
}

// Texts no editor should ever hand over still end in a documented error or a clean pass.
TEST(RunCheck, BadInputEndsInADocumentedOutcome) {
  // Far above the 1500 records a program holds, so the scan stops at the 1501st statement with
  // error 16.
  std::string statements;
  for (int i = 0; i < 10000; ++i) statements += "On(Motor_A)\r\n";
  EXPECT_EQ(Check(statements).ErrorCode, 16);

  // More than the 201 definitions the table takes, though each one is well formed by itself.
  std::string definitions;
  for (int i = 0; i < 300; ++i) definitions += "#define(d" + std::to_string(i) + ",1)";
  EXPECT_EQ(Check("On(Motor_A)", definitions).Message, "Error in string definition");

  EXPECT_EQ(Check(std::string(3'000'000, 'x')).ErrorCode, 17);
  EXPECT_EQ(Check(std::string(3'000'000, '(')).ErrorCode, 1);
  EXPECT_EQ(Check(std::string(3'000'000, ')')).ErrorCode, 5);
  // Braces do not nest: the first closing brace ends the comment however many were opened in it.
  EXPECT_TRUE(Check("{" + std::string(3'000'000, '{') + "}").Checked);
  // The explicit length keeps the zero byte and the parenthesis after it in the string. The byte
  // becomes part of the name, which is then no longer Motor_A.
  EXPECT_EQ(Check(std::string("On(Motor_A\0)", 12)).ErrorCode, 22);
  EXPECT_EQ(Check("On\xB4(Motor_A)").ErrorCode, 3);
  EXPECT_TRUE(Check(std::string("{\0\xFF\x81}On(Motor_A)", 16)).Checked);

  // With the task's two ends this makes 1402 records, below the limit of 1500, so the scan passes
  // and the block check is what reports 36.
  std::string unbalanced = "BeginOfTask(Main)";
  for (int i = 0; i < 1400; ++i) unbalanced += "Endloop()";
  EXPECT_EQ(Check(unbalanced + "Endoftask()").ErrorCode, 36);
}

// Random texts of RCX Code pieces: every outcome is a code or message with a selection inside the text.
TEST(RunCheck, RandomTextsStayInsideTheirText) {
  const char* pieces[] = {"On", "(", ")", ",", "Motor_A", "{", "}", " ", "\r\n", "Loop", "CON", "5",
                          "BeginOfTask", "Main", "Endoftask", "Endloop", "Else", "If", "VAR", "\t",
                          "#define", "x", "-", "$", "\xB4", "EQ", "While", "Endwhile", "Endif"};
  // A fixed seed gives the same texts on every run. Changing the pieces, or the order of the
  // random calls, changes them.
  std::mt19937 random(1234);
  // One session serves all rounds, so definitions and programs left by a round are there for the
  // next.
  TCheckerSession session;
  for (int round = 0; round < 3000; ++round) {
    std::string memo1, memo2;
    for (int i = random() % 40; i > 0; --i) memo1 += pieces[random() % std::size(pieces)];
    for (int i = random() % 8; i > 0; --i) memo2 += pieces[random() % std::size(pieces)];
    TCheckOutcome outcome = RunCheck(session, Lines(memo1), Lines(memo2));
    // SelStart and SelLength count within the editor that holds the error, so they must be
    // measured against that editor's text.
    const std::string& text = outcome.ErrorEditor == TCheckEditor::Memo2 ? memo2 : memo1;
    SCOPED_TRACE("memo1: " + memo1 + "\nmemo2: " + memo2);
    ASSERT_EQ(outcome.Checked, outcome.ErrorEditor == TCheckEditor::None);
    if (outcome.Checked) continue;
    ASSERT_GE(outcome.SelStart, 0);
    ASSERT_GE(outcome.SelLength, 0);
    ASSERT_LE(outcome.SelStart + outcome.SelLength, static_cast<int>(text.size()));
    ASSERT_FALSE(outcome.Message.empty());
  }
}

}  // namespace
