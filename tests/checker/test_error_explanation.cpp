// The explanation of a check's first error, and the column of its faulty text: faulty programs
// against the line the strip and kelvaro-cli show.

#include <gtest/gtest.h>

#include "check_fixture.h"
#include "checker/error_explanation.h"

namespace {

// Each row of a table sends a faulty program and its user strings through RunCheck, then through
// ExplainError and FaultyTextStart. The session ties the steps together: the check has to run
// first, because the explanation reads session.UserStrings afterwards. Check positions count from
// 0 over the whole text of one editor, so ColumnOf turns them into the 1-based column a row holds.
// Two smaller tests cover the remaining ends: a passed check gives an empty explanation, and a
// name suggestion stays empty where no name is a good guess.
struct TExplained {
  const char* Program;
  // Text of the second editor; "" means no user strings. Where Code is -1 the fault lies here and
  // Program is a correct On(Motor_a).
  const char* Strings;
  // -1 marks a fault in the user strings, which carries no error number. A passed check gives -1
  // as well, so in those rows the explanation and the column show that the fault was found.
  int Code;
  const char* Explanation;
  int Column;  // 1-based column of the faulty text's first character in its line
};

// The column of a 0-based check position in `text` (line breaks "\r\n").
int ColumnOf(const std::string& text, int position) {
  // Searches back from the character before the position for the line break that ends the line
  // above. Position 0 needs its own case: -1 would become a huge size_t, and the search would
  // start from the end of the text.
  const size_t lineStart = text.rfind('\n', position == 0 ? 0 : position - 1);
  // Counts from the character after that line break. In "BeginOfTask(Main)\r\n  Loop(CON,3)" the
  // \n is at 18 and Loop at 21, so the column is 21 - 19 + 1 = 3. On the first line nothing is
  // subtracted.
  return position - (lineStart == std::string::npos || position == 0 ? 0 : int(lineStart) + 1) + 1;
}

// clang-format off
const TExplained Cases[] = {
    {"SetPower(Motor_a,CON,9)", "", 10, "SetPower: the power, with source CON, takes 0 to 7; 9 is outside", 22},
    {"SetPwr(Motor_a,CON,3)", "", 3, "SetPwr: no such command; SetPower?", 1},
    {"\tOn(Motor_a)", "", 3, "a tab is not a blank in RCX Code: <tab>On is read as the command's name; indent with blanks", 1},
    {"On(Motor_a) ", "", 17, "a blank after the last statement begins a statement that never ends: remove the blanks after the last )", 12},
    {"On(Motor_a) {stop", "", 17, "a comment opened with { is never closed: end it with }", 13},
    {"On(Motor_a) { one } Off(Motor_a)\r\n{ two {", "", 17, "a comment opened with { is never closed: end it with }", 1},
    {"On(sensor_1)", "", 22, "On: the outputs take a name of Motors or Outputs (values 0..14); sensor_1 is a name of Inputs (0), not one of these", 4},
    {"On(1)", "", 22, "On: the outputs take a name of Motors or Outputs (values 0..14); a number is not taken here, only a name", 4},
    {"Wait(CON,minus)", "#define(minus,-4)", 20, "Wait: the time takes VAR 0..31, CON 1..32767, RAN 1..32767; minus is a user string of value -4, and a negative user string is never found", 10},
    {"  StartTask(Task_10)", "", 20, "StartTask: the task takes 0..9 or Main, Task_1 .. Task_9; Task_10 is no such name and no user string", 13},
    {"BeginOfTask(Main)\r\n  SetEvent(VAR,0,500)\r\nEndoftask()", "", 44, "SetEvent cannot stand inside a task or sub; its place: only outside tasks and subs, carried out at once", 3},
    {"  Loop(CON,3)", "", 45, "Loop cannot stand outside tasks and subs; its place: only inside a task or sub", 3},
    {"BeginOfTask(Main)\r\n  Loop(CON,3)\r\nEndoftask()", "", 35, "Loop is never closed: add Endloop()", 3},
    {"BeginOfTask(Main)\r\n  Loop(CON,3)\r\n  Endif()\r\nEndoftask()", "", 37, "Endif does not close the Loop of line 2, which Endloop() closes", 3},
    {"BeginOfTask(Main)\r\n  If(VAR,0,GT,CON,1)\r\n  Else()\r\nEndoftask()", "", 35, "Else: the If of line 2 is never closed: add Endif()", 3},
    {"BeginOfTask(Main) If(VAR,0,GT,CON,1) Else() Else() Endif() Endoftask()", "", 37, "Else: the If of line 1 has an Else already; close it with Endif()", 45},
    {"BeginOfTask(Main) Endwhile() Endoftask()", "", 36, "Endwhile has no Loop, While or If open before it", 19},
    {"BeginOfTask(Main)\r\n  On(Motor_a)", "", 42, "the program ends inside the task begun on line 1: end it with Endoftask()", 3},
    {"BeginOfSub(1)\r\nEndoftask()", "", 40, "Endoftask ends a task, but the sub begun on line 1 is open: end it with EndofSub()", 1},
    {"BeginOfTask(Main) Endoftask()\r\nBeginOfSub(2)\r\nBeginOfTask(Task_1)", "", 38, "BeginOfTask: the sub begun on line 2 is not ended; end it with EndofSub() first", 1},
    {"ClearPBMessage()", "", 3, "ClearPBMessage: no such command, though the command list offers it", 1},
    {"On(Motor_a) abc\r\nOff(Motor_a)", "", 3, "abcOff: no such command; the text abc before Off runs into its name", 13},
    {"SetVar(32,CON,1)", "", 15, "SetVar: the variable takes at most 31; 32 is outside", 8},
    {"SetVar(1,TACC,5)", "", 15, "SetVar: the source takes VAR, TIMER, CON, MOTSTA, RAN, SENVAL, SENTYPE, SENMODE, SENRAW, BOOL, WATCH, PBMESS; TACC (5) is not one of them", 10},
    {"Wait(CON,$0)", "", 10, "Wait: the time, with source CON, takes 1 to 32767; $0 (0) is outside", 10},
    {"On(Motor_a,Motor_b)", "", 7, "On: too many parameters; it takes On(outputs)", 12},
    {"SetVar(1,CON)", "", 8, "SetVar: not enough parameters; it takes SetVar(variable, source, number)", 10},
    {"On(Motor_d)", "", 22, "On: the outputs take a name of Motors or Outputs (values 0..14); Motor_d is no such name and no user string; Motor_a?", 4},
    {"PlaySystemSound(beep)", "", 20, "PlaySystemSound: the sound takes 0..5 or click_sound, beep_sound .. sweep_fast_sound; beep is no such name and no user string; beep_sound?", 17},
    {"SetVar(1,CONST,5)", "", 19, "SetVar: the source takes VAR, TIMER, CON, MOTSTA, RAN, SENVAL, SENTYPE, SENMODE, SENRAW, BOOL, WATCH, PBMESS; CONST is no such name and no user string; CON?", 10},
    {"SetFwd(Motor_a", "", 17, "SetFwd: the statement is never closed with )", 8},
    {"On(Motor_a)", "#define(GT,1)", -1, "GT is already a name of Comparisons: choose another name", 9},
    {"On(Motor_a)", "#define(speed,3)\r\n#define(SPEED,4)", -1, "SPEED is already defined above: each name is defined once", 9},
    {"On(Motor_a)", "#define(x,abc)", -1, "abc is no whole number: a value is decimal, or hexadecimal after $", 11},
    {"On(Motor_a)", "#define(x,)", -1, "the value is missing before the )", 9},
    {"On(Motor_a)", "#define(,1)", -1, "the name is missing before the ,", 1},
    {"On(Motor_a)", "#define(x,1,2)", -1, "a definition holds a name, one , and a value: #define(name,value)", 13},
    {"On(Motor_a)", "define(x,1)", -1, "define is no #define: each definition begins with #define(", 1},
    {"On(Motor_a)", "#define(x,1) ", -1, "a blank after the last definition begins a definition that never ends: remove it", 13},
    {"On(Motor_a)", "#define(x,1", -1, "the definition is never closed with )", 11},
    {"On(Motor_a)", "#define(x,1) {", -1, "a comment opened with { is never closed: end it with }", 14},
};
// clang-format on

TEST(ErrorExplanation, SaysWhatIsWrongAndPointsAtTheFaultyText) {
  for (const TExplained& c : Cases) {
    SCOPED_TRACE(c.Program);
    // A new session for each row keeps the user strings of one row from being known in the next.
    TCheckerSession session;
    const TLines memo1 = Lines(c.Program), memo2 = Lines(c.Strings);
    const TCheckOutcome outcome = RunCheck(session, memo1, memo2);
    // A wrong code ends the whole test here, since the explanation and column of some other error
    // would say nothing about this row. The comparisons below let the loop go on to the next row.
    ASSERT_EQ(outcome.ErrorCode, c.Code) << outcome.Message;
    EXPECT_EQ(ExplainError(outcome, memo1, memo2, session.UserStrings), c.Explanation);
    const bool inStrings = outcome.ErrorEditor == TCheckEditor::Memo2;
    const std::string text = inStrings ? c.Strings : c.Program;
    // The lines must be those of the editor that holds the error, because the position counts
    // within that editor's text, a line break as two characters. The table writes its breaks as
    // \r\n, so the same position fits its texts.
    const int start = FaultyTextStart(outcome, inStrings ? memo2 : memo1);
    EXPECT_EQ(ColumnOf(text, start), c.Column);
  }
}

TEST(ErrorExplanation, APassedCheckHasNone) {
  TCheckerSession session;
  const TLines memo1 = Lines("On(Motor_a)");
  EXPECT_EQ(ExplainError(RunCheck(session, memo1, {}), memo1, {}, session.UserStrings), "");
}

// The comparison ignores letter case, as setpwr shows, and bridges a few missing letters: SetPower
// has two more than setpwr.
TEST(ErrorExplanation, LikelyCommandIsTheNearestNameOnly) {
  EXPECT_EQ(LikelyCommand("setpwr"), "SetPower");
  EXPECT_EQ(LikelyCommand("Endlop"), "Endloop");
  EXPECT_EQ(LikelyCommand("Stoptsk"), "StopTask");
  // Four letters are missing here, more than in the misspellings above, but the text is the
  // beginning of the name.
  EXPECT_EQ(LikelyCommand("Stop"), "StopTask");
  EXPECT_EQ(LikelyCommand("Of"), "Off");
  EXPECT_EQ(LikelyCommand("Xyzzy"), "");
  // Task_1 is one character away and still not offered: names that differ just in their digits do
  // not count as misspellings. sensor_4 below is the same case.
  EXPECT_EQ(LikelyName("Task_10", {"Main", "Task_1", "Task_2"}), "");
  EXPECT_EQ(LikelyName("sensor_4", {"sensor_1", "sensor_2", "sensor_3"}), "");
  EXPECT_EQ(LikelyCommand("Q"), "");
}

}  // namespace
