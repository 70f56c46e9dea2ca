/*
 * Feeds single statements to the scanner and checks which parameter values are stored or which
 * error code is given. The tables hold the cases: Expect scans a row's statement through
 * ScanStatement and compares the record or the code, while the unknown names go through Check,
 * which also gives the message and the selection. User strings are passed as a list and indexed
 * before the scan. The last test calls ReadNumber directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "checker/check_fixture.h"
#include "checker/parameters.h"
#include "checker/scanner.h"

namespace {

// Cannot be 0, since 0 is itself an error code, the one for a source without code.
constexpr int Passes = -1;

// Values lists the stored parameters from the first on and may hold at most five, the size of a
// record's Params. It is left out for rows that expect an error.
struct TParamCase {
  std::string Statement;
  int Code;  // Passes, or the error code
  std::vector<int32_t> Values = {};  // the stored parameters; the rest stay -1
};

// Scans one statement alone, so that the block check's placement rules stay out of the way.
struct TScanned {
  TErrorReport Error;
  TCommandList Program;
};

// The result of ScanSource is not needed, because state.Error says whether and how the scan
// failed. It is copied out before state goes away.
TScanned ScanStatement(const std::string& text, const TUserStrings& userStrings) {
  TScanned scanned;
  std::vector<std::string> codeLines;
  TCheckerState state;
  const TUserStringIndex index = IndexUserStrings(userStrings);
  ScanSource(state, Lines(text), {index, scanned.Program, codeLines});
  scanned.Error = state.Error;
  return scanned;
}

// A failed ASSERT leaves this function alone, so the remaining rows of the table still run, and
// the trace names the statement that failed.
void Expect(const TParamCase& c, const TUserStrings& userStrings = {}) {
  SCOPED_TRACE(c.Statement);
  TScanned scanned = ScanStatement(c.Statement, userStrings);
  if (c.Code == Passes) {
    ASSERT_FALSE(scanned.Error.ErrorShown) << scanned.Error.Message;
    ASSERT_EQ(scanned.Program.CommandCount, 1);
    // Slots past the listed values must still hold -1, so a value stored in a slot too many fails
    // the row too. For {2, 32767} the record must be 2, 32767, -1, -1, -1.
    std::array<int32_t, 5> expected{-1, -1, -1, -1, -1};
    std::copy(c.Values.begin(), c.Values.end(), expected.begin());
    EXPECT_EQ(scanned.Program.CommandList[0].Params, expected);
  } else {
    EXPECT_EQ(scanned.Error.Code, c.Code) << scanned.Error.Message;
  }
}

// In these rows a value outside its range gives 15 when a comma ends the parameter and 10 when the
// closing parenthesis does: SetVar(32, CON, 1) gives 15, ClearTimer(4) gives 10. A built-in name
// counts as its number even where another kind is expected, so SetVar(TIMER, CON, 5) stores
// variable 1. The range of a value depends on the source before it: CON takes -32768 to 32767 in
// SetVar, but RAN refuses 0. Slot_5 and sensor_3 count from one and are stored as 4 and 2, whereas
// Task_9 is stored as 9.
const TParamCase Numbers[] = {
    {"SetVar(1, CON, -32768)", Passes, {1, 2, -32768}},
    {"SetVar(1, CON, 32768)", 10},
    {"SetVar(1, CON, $7FFF)", Passes, {1, 2, 32767}},
    {"SetVar(1, CON, +7)", Passes, {1, 2, 7}},
    {"SetVar(32, CON, 1)", 15},
    {"SetVar(-1, CON, 1)", Passes, {-1, 2, 1}},
    {"SetVar(TIMER, CON, 5)", Passes, {1, 2, 5}},
    {"SetVar(1, TACC, 5)", 15},
    {"SetVar(1, PROGRAM, 5)", 15},
    {"SetVar(1, 16, 5)", 15},
    {"SetVar(1, 2, 5)", Passes, {1, 2, 5}},
    {"SetVar(1, RAN, 0)", 10},
    {"SetVar(1, VAR, sensor_2)", Passes, {1, 0, 1}},
    {"ClearTimer(sensor_3)", Passes, {2}},
    {"ClearTimer(4)", 10},
    {"Wait(CON, 0)", 10},
    {"Wait(CON, 32767)", Passes, {2, 32767}},
    {"Loop(CON, forever)", Passes, {2, 0}},
    {"Loop(RAN, 0)", 10},
    {"SetPower(Motor_a, CON, 8)", 10},
    {"SetEvent(VAR, 1, 0)", 15},
    {"Poll(CON, 1)", 15},
    {"While(VAR, 1, GT, CON, -5)", Passes, {0, 1, 0, 2, -5}},
    {"If(TIMER, 4, EQ, CON, 0)", 15},
    {"While(VAR, 1, 4, CON, 0)", 15},
    {"BeginOfTask(Task_9)", Passes, {9}},
    {"BeginOfTask(10)", 10},
    {"BeginOfSub(8)", 10},
    {"BeginOfSub(-1)", 10},
    {"StartTask(Slot_5)", Passes, {4}},
    {"PBTxPower(long_range)", Passes, {1}},
    {"PlaySystemSound(sweep_fast_sound)", Passes, {5}},
};

TEST(CheckParameter, NumbersMeetTheirRanges) {
  for (const TParamCase& c : Numbers) Expect(c);
}

// A motor must be named, so On(1) fails with 22. Three outputs are known by a 23-character
// spelling, which Motor_a+Motor_B+Motor_C just fills; for the other form that is
// output_a+output_b+outpu, and the full third name is refused. Operator names are numbers here as
// well: PBPowerDownTime(EQ) stores 2, while GT is 0 and too small for the time in PlayTone.
// Endloop accepts text between its parentheses but stores none of it.
const TParamCase KindsOfCommands[] = {
    {"On(1)", 22},
    {"On(output_c)", Passes, {2}},
    {"On(Motor_a+Motor_B+Motor_C)", Passes, {9}},
    {"On(output_a+output_b+outpu)", Passes, {9}},
    {"On(output_a+output_b+output_c)", 22},
    {"PlayTone(440, 0)", 10},
    {"PlayTone(440, 255)", Passes, {440, 255}},
    {"PlayTone(440, GT)", 10},
    {"PlayTone(0, 1)", 15},
    {"PlayTone(20001, 1)", 15},
    {"PBPowerDownTime(EQ)", Passes, {2}},
    {"PBPowerDownTime(256)", 10},
    {"SetEvent(VAR, 0, 10000)", Passes, {0, 0, 10000}},
    {"SetEvent(VAR, 0, 10001)", 10},
    {"SetWatch(23, 59)", Passes, {23, 59}},
    {"SetWatch(24, 0)", 15},
    {"SetWatch(0, 60)", 10},
    {"SetSensorType(sensor_1, angle_type)", Passes, {0, 4}},
    {"SetSensorType(3, 0)", 15},
    {"SetSensorMode(sensor_1, raw_mode, 32)", 10},
    {"SetSensorMode(sensor_1, Fahrenheit_MOde, NE)", Passes, {0, 6, 3}},
    {"SetDatalog(1)", Passes, {1}},
    {"SetDatalog(2)", 10},
    {"UploadDatalog(0, 50)", Passes, {0, 50}},
    {"UploadDatalog(0, 51)", 10},
    {"UploadDatalog(0, 0)", 10},
    {"UploadDatalog(32001, 1)", 15},
    {"SetRetransmitRetries(32767, LT)", Passes, {32767, 1}},
    {"SetRetransmitRetries(0, 32768)", 10},
    {"ResumeTask(1)", Passes, {1}},
    {"Endloop(x)", Passes, {}},
};

TEST(CheckParameter, EachKindKeepsItsOwnRange) {
  for (const TParamCase& c : KindsOfCommands) Expect(c);
}

// SelectedText is what the selection must cover, blanks included, although blanks are ignored when
// the name is looked up.
struct TUnknownName {
  std::string Statement;
  int Code;
  std::string Message;
  std::string SelectedText;
};

// The code tells which kind of parameter was expected at that place, so the same abc gives 23 in
// SetVar and 32 in SetWatch. Numbered names end at a limit, which makes timer_5 and Task_10
// unknown. The literal around "from" is split because a hex escape takes in following hex digits,
// and f is one. In the last row the missing parameter has no text, so the selection falls on the
// token before it, "VAR,".
const TUnknownName UnknownNames[] = {
    {"Poll(XYZ,1)", 19, "Error 19 unknown source identifier", "XYZ"},
    {"ClearTimer( xyz )", 20, "Error 20 unknown number identifier", " xyz "},
    {"On(Motor_d)", 22, "Error 22 unknown motor/output identifier", "Motor_d"},
    {"SetVar(abc,CON,1)", 23, "Error 23 unknown variable identifier", "abc"},
    {"While(VAR,1,GE,CON,1)", 24, "Error 24 unknown logical operator", "GE"},
    {"PlayTone(440,xyz)", 25, "Error 25 illegal time parameter", "xyz"},
    {"PlayTone(abc,1)", 26, "Error 26 illegal frequency parameter", "abc"},
    {"SetSensorType(1,abc)", 27, "Error 27 unknown type identifier", "abc"},
    {"SetSensorMode(1,abc,0)", 28, "Error 28 unknown mode identifier", "abc"},
    {"SetSensorMode(1,0,abc)", 29, "Error 29 illegal slope parameter", "abc"},
    {"UploadDatalog(abc,1)", 30, "Error 30 illegal \xB4" "from\xB4 parameter", "abc"},
    {"SetDatalog(abc)", 31, "Error 31 illegal size parameter", "abc"},
    {"SetWatch(abc,0)", 32, "Error 32 illegal hours parameter", "abc"},
    {"SetWatch(0,abc)", 33, "Error 33 illegal minutes parameter", "abc"},
    {"SetRetransmitRetries(abc,0)", 34, "Error 34 illegal imm./download parameter", "abc"},
    {"SetRetransmitRetries(0,abc)", 34, "Error 34 illegal imm./download parameter", "abc"},
    {"Loop(CON,timer_5)", 20, "Error 20 unknown number identifier", "timer_5"},
    {"StartTask(Task_10)", 20, "Error 20 unknown number identifier", "Task_10"},
    {"SetVar(1,VAR,)", 6, "Error 6 Parameter expected but ) found", "VAR,"},
};

TEST(CheckParameter, AnUnknownNameReportsItsKindsCode) {
  for (const TUnknownName& c : UnknownNames) {
    SCOPED_TRACE(c.Statement);
    TCheckOutcome outcome = Check(c.Statement);
    EXPECT_EQ(outcome.ErrorCode, c.Code);
    EXPECT_EQ(outcome.Message, c.Message);
    EXPECT_EQ(Selected(c.Statement, outcome.SelStart, outcome.SelLength), c.SelectedText);
  }
}

TEST(CheckParameter, UserStringsStandForTheirValuesInEveryKind) {
  // The three values stand for three outcomes. 3 is in range for the kinds tried here, -4 is
  // treated as an unknown name (20 or 23) even where a literal negative number would pass, and
  // 40000 is found but fails the range of CON with 10.
  const TUserStrings userStrings{{"speed", "3"}, {"minus", "-4"}, {"big", "40000"}};
  const TParamCase cases[] = {
      {"SetVar(speed, CON, speed)", Passes, {3, 2, 3}},
      {"On(SPEED)", Passes, {3}},
      {"SetVar(1, CON, minus)", 20},
      {"SetVar(minus, CON, 1)", 23},
      {"SetVar(1, CON, big)", 10},
      {"SetWatch(speed, speed)", Passes, {3, 3}},
      {"SetVar(1, speed, 2)", Passes, {1, 3, 2}},
      {"SetVar(1, speed, 3)", 10},  // source 3 (MOTSTA) allows only 0..2
  };
  for (const TParamCase& c : cases) Expect(c, userStrings);
}

// Eight hex digits are taken as a 32-bit pattern, so $FFFFFFFF is -1. The value and not the number
// of digits sets the limit: $0000000001 passes, $100000000 does not.
TEST(ReadNumber, TakesWholeDecimalOrDollarHex) {
  const std::pair<std::string, int64_t> accepted[] = {
      {"0", 0},           {"+7", 7},          {"-0", 0},           {"00012", 12},
      {"2147483647", 2147483647}, {"-2147483648", -2147483648LL}, {"$ff", 255},
      {"$7FFF", 32767},   {"$FFFFFFFF", -1},  {"$80000000", -2147483648LL}, {"$0000000001", 1},
  };
  for (const auto& [text, expected] : accepted) {
    // A start value that no row expects, so a call that returns true without setting it fails.
    int32_t value = 12345;
    EXPECT_TRUE(ReadNumber(text, value)) << text;
    EXPECT_EQ(value, expected) << text;
  }
  // Blanks around a number are refused, so they have to be stripped before the call. A sign does
  // not go with the dollar form.
  const std::string refused[] = {"",  "+", "-", "$", "2147483648", "-2147483649", "$100000000",
                                 "1a", "+-1", "-$1", " 1", "1 ", "0x10", "$fg", "1.0"};
  for (const std::string& text : refused) {
    int32_t value = 0;
    EXPECT_FALSE(ReadNumber(text, value)) << text;
  }
}

}  // namespace
