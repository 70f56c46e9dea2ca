/*
 * Checks how source text is cut into tokens and statements, what is stored for them and where an
 * error is selected. Scan runs ScanSource alone and returns the records and code lines; the error
 * tables use Check, whose outcome also carries the selection and the editor. Two ways of counting
 * meet here: selections count characters from 0, while StartPos and EndPos in a record count from
 * 1 and include the last character. A line break counts as two characters in both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/check_fixture.h"
#include "checker/scanner.h"

namespace {

struct TScan {
  bool Passed;
  TErrorReport Error;
  TCommandList Program;
  std::vector<std::string> CodeLines;
};

// The empty index means that built-in names are the only ones known. ScanSource fills Program and
// CodeLines in place, so they hold the records stored before an error even when Passed is false.
TScan Scan(const std::string& text) {
  TScan scan{};
  TCheckerState state;
  const TUserStringIndex noStrings;
  scan.Passed = ScanSource(state, Lines(text), {noStrings, scan.Program, scan.CodeLines});
  scan.Error = state.Error;
  return scan;
}

// SelectedText repeats what SelStart and SelLength say in readable form, so a wrong number in a
// row shows up as a mismatch between them.
struct TErrorCase {
  std::string Text;
  int Code;
  int SelStart;
  int SelLength;
  std::string SelectedText;
};

// The selection runs from the token's first character up to the one before the character at
// which the error was found.
const TErrorCase ScanErrors[] = {
    {"", 0, 0, 0, ""},
    {"(", 1, 0, 0, ""},
    {"On(Motor_A)(", 1, 3, 8, "Motor_A)"},
    {"On((", 2, 0, 3, "On("},
    {"On(Motor_A,(", 2, 3, 8, "Motor_A,"},
    {"Foo(Motor_A)", 3, 0, 3, "Foo"},
    {"On(Motor_A(", 3, 3, 7, "Motor_A"},
    {"ClearPBMessage()", 3, 0, 14, "ClearPBMessage"},
    {"SetV(1,CON,1)", 3, 0, 4, "SetV"},
    {"Onx(Motor_A)", 3, 0, 3, "Onx"},
    {"\tOn(Motor_A)", 3, 0, 3, "\tOn"},
    {"On(Motor_A) abc\r\nOff(Motor_A)", 3, 11, 9, " abc\r\nOff"},
    {"{a{b}c}On(Motor_A)", 3, 5, 4, "c}On"},
    {"On(On(Motor_A))", 4, 3, 2, "On"},
    {"On(Motor_A))", 5, 3, 8, "Motor_A)"},
    {")", 5, 0, 0, ""},
    {"On()", 6, 0, 3, "On("},
    {"On(Motor_A,)", 6, 3, 8, "Motor_A,"},
    {"On(Motor_A,Motor_B)", 7, 11, 7, "Motor_B"},
    {"Endloop(x,)", 7, 8, 2, "x,"},
    {"While(VAR,1,GT,CON,1,2)", 7, 21, 1, "2"},
    {"While(VAR,1,GT,CON,1,2,3)", 7, 21, 1, "2"},
    {"SetVar(1,CON)", 8, 9, 3, "CON"},
    {"SetVar(1,CON,32768)", 10, 13, 5, "32768"},
    {"On(Motor_X)", 22, 3, 7, "Motor_X"},
    {"On)", 11, 0, 2, "On"},
    {",", 12, 0, 0, ""},
    {"On(Motor_A),", 12, 3, 8, "Motor_A)"},
    {"On(,", 13, 0, 3, "On("},
    {"SetVar(1,,", 13, 7, 2, "1,"},
    {"On,", 14, 0, 2, "On"},
    {"SetVar(32,CON,1)", 15, 7, 2, "32"},
    {"SetVar(1,TACC,1)", 15, 9, 4, "TACC"},
    {"On(Motor_A", 17, 3, 6, "Motor_"},
    {"On(Motor_A) ", 17, 11, 0, ""},
    {"On(Motor_A)\r\n  ", 17, 13, 1, " "},
    {"On(Motor_A){open", 17, 3, 12, "Motor_A){ope"},
    {"On", 17, 0, 1, "O"},
};

// In "Foo(Motor_A)" the error is found at the parenthesis, index 3, so 0 to 2 are selected. At the
// end of the text it is found at the last character, which is therefore left out: "On(Motor_A"
// selects "Motor_", 6 characters from 3. A blank after the last statement opens a new token and
// gives 17. A tab is no blank but part of the word, so "\tOn" is an unknown command.
TEST(Scanner, EachErrorSelectsItsToken) {
  for (const TErrorCase& c : ScanErrors) {
    TCheckOutcome outcome = Check(c.Text);
    SCOPED_TRACE("text: " + c.Text);
    EXPECT_FALSE(outcome.Checked);
    EXPECT_EQ(outcome.ErrorEditor, TCheckEditor::Memo1);
    EXPECT_EQ(outcome.ErrorCode, c.Code);
    EXPECT_EQ(outcome.SelStart, c.SelStart);
    EXPECT_EQ(outcome.SelLength, c.SelLength);
    EXPECT_EQ(Selected(c.Text, outcome.SelStart, outcome.SelLength), c.SelectedText);
  }
}

// Codes 10 and 15 share one text: 99999 is ended by the parenthesis and gives 10, 99 by a comma
// and gives 15.
TEST(Scanner, MessageCarriesCodeAndText) {
  EXPECT_EQ(Check("Foo(1)").Message, "Error 3 Unknown command");
  EXPECT_EQ(Check("SetVar(1,CON,99999)").Message, "Error 10 Illegal parameter");
  EXPECT_EQ(Check("SetVar(99,CON,1)").Message, "Error 15 Illegal parameter");
  // The parameter's own message comes first; the scanner's "Illegal parameter" stays silent.
  EXPECT_EQ(Check("On(1)").Message, "Error 22 unknown motor/output identifier");
}

// A record is written as command number, five parameters, StartPos, EndPos.
struct TPassCase {
  std::string Text;
  std::vector<TCommandRecord> Records;
};

// A statement starts right after the one before it, so in the fourth row Off begins at 12 and the
// two blanks belong to it: 11 + 2 + 12 = 25. Line breaks and comments inside a word are dropped
// but still counted, which is why SetFwd split by a line break ends at 17 and not 15. A closing
// brace without an opening one is skipped and moves the start to 2. Text made of line breaks and
// comments passes with no records.
const TPassCase ScanPasses[] = {
    {"\r\n\r\n", {}},
    {"{only a comment}\r\n{over\r\ntwo lines}", {}},
    {"On(Motor_A)", {{1, {0, -1, -1, -1, -1}, 1, 11}}},
    {"On(Motor_A)  Off(Motor_A)", {{1, {0, -1, -1, -1, -1}, 1, 11}, {2, {0, -1, -1, -1, -1}, 12, 25}}},
    {"Set\r\nFwd(Motor_A)", {{4, {0, -1, -1, -1, -1}, 1, 17}}},
    {"Set{comment}Fwd(Motor_A)", {{4, {0, -1, -1, -1, -1}, 1, 24}}},
    {"SetFwd\r\n(Motor_A)", {{4, {0, -1, -1, -1, -1}, 1, 17}}},
    {"setfwd(Motor_A Motor_B)", {{4, {0, -1, -1, -1, -1}, 1, 23}}},
    {"  On ( Motor_c )", {{1, {2, -1, -1, -1, -1}, 1, 16}}},
    {"}On(Motor_A)", {{1, {0, -1, -1, -1, -1}, 2, 12}}},
    {"Endloop()", {{52, {-1, -1, -1, -1, -1}, 1, 9}}},
    {"Endloop(anything at all)", {{52, {-1, -1, -1, -1, -1}, 1, 24}}},
    {"ENDLOOP()EndWhile()", {{52, {-1, -1, -1, -1, -1}, 1, 9}, {53, {-1, -1, -1, -1, -1}, 10, 19}}},
    {"While(VAR, 1, GT, CON, -5)", {{22, {0, 1, 0, 2, -5}, 1, 26}}},
    {"On(Motor_A)\r\n{trailing comment}\r\n\r\n", {{1, {0, -1, -1, -1, -1}, 1, 11}}},
};

// Uses Scan and not Check because a lone Endloop() or While is complete for the scanner, whatever
// the block rules say about it.
TEST(Scanner, StoresOneRecordPerStatement) {
  for (const TPassCase& c : ScanPasses) {
    SCOPED_TRACE("text: " + c.Text);
    TScan scan = Scan(c.Text);
    ASSERT_TRUE(scan.Passed) << scan.Error.Message;
    // The count is asserted first, since the loop below indexes CommandList by the expected
    // records.
    ASSERT_EQ(scan.Program.CommandCount, static_cast<int>(c.Records.size()));
    for (size_t i = 0; i < c.Records.size(); ++i) {
      const TCommandRecord& got = scan.Program.CommandList[i];
      EXPECT_EQ(got.Command, c.Records[i].Command);
      EXPECT_EQ(got.Params, c.Records[i].Params);
      EXPECT_EQ(got.StartPos, c.Records[i].StartPos);
      EXPECT_EQ(got.EndPos, c.Records[i].EndPos);
    }
  }
}

TEST(Scanner, CodeLinesListEveryStoredRecord) {
  TScan scan = Scan("Endloop()SetVar(1,CON,-5)");
  // The blank after the last number is part of the line and has to match.
  EXPECT_EQ(scan.CodeLines, (std::vector<std::string>{"52 -1 -1 -1 -1 -1 ", "12 1 2 -5 -1 -1 "}));
  // A scan error keeps what was stored before it.
  TScan failed = Scan("On(Motor_A)Off(Motor_X)");
  EXPECT_FALSE(failed.Passed);
  EXPECT_EQ(failed.Program.CommandCount, 1);
  EXPECT_EQ(failed.CodeLines, (std::vector<std::string>{"1 0 -1 -1 -1 -1 "}));
}

// Exactly 1500 must still pass. The next statement fails with 16 once its parameter has been read,
// so Motor_b is selected, and the 1500 code lines before it remain.
TEST(Scanner, StoresAtMost1500Records) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "On(Motor_A)";
  TScan full = Scan(text);
  EXPECT_TRUE(full.Passed);
  EXPECT_EQ(full.Program.CommandCount, 1500);
  EXPECT_EQ(full.CodeLines.size(), 1500u);

  TCheckOutcome over = Check(text + "Off(Motor_b)");
  EXPECT_EQ(over.ErrorCode, 16);
  EXPECT_EQ(over.Message, "Error 16 too many code lines");
  EXPECT_EQ(Selected(text + "Off(Motor_b)", over.SelStart, over.SelLength), "Motor_b");
  EXPECT_EQ(over.CodeLines.size(), 1500u);
}

// The text is changed in place. What follows the first word is dropped, blanks alone leave an
// empty text, and the result is true in these cases too. Tabs stay, as just the space counts as a
// blank.
TEST(StripBlanks, KeepsTheFirstBlankDelimitedWord) {
  const std::pair<std::string, std::string> cases[] = {
      {"  On ", "On"},        {"Motor_A Motor_B", "Motor_A"}, {"   ", ""},
      {"", ""},               {"\tx\ty", "\tx\ty"},            {" a  b ", "a"},
  };
  for (const auto& [token, word] : cases) {
    std::string text = token;
    EXPECT_TRUE(StripBlanks(text));
    EXPECT_EQ(text, word) << "token: '" << token << "'";
  }
}

TEST(Scanner, LinesBeyond4096CharactersKeepExactPositions) {
  std::string comment = "{" + std::string(6000, 'c') + "}";
  std::string text = comment + "On(Motor_A)\r\n" + std::string(5000, ' ') + "Off(Motor_X)";
  TCheckOutcome outcome = Check(text);
  EXPECT_EQ(outcome.ErrorCode, 22);
  // The comment with its braces, the first statement, CR LF, the blanks, then "Off(": position
  // 11019, well past 4096 on both long lines.
  EXPECT_EQ(outcome.SelStart, 6002 + 11 + 2 + 5000 + 4);
  EXPECT_EQ(Selected(text, outcome.SelStart, outcome.SelLength), "Motor_X");
}

}  // namespace
