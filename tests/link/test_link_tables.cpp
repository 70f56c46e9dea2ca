// The link's tables without a window: the one call each command record is sent as, the motor
// digits, the poll panel's lists and the integer reading of its fields.
#include <gtest/gtest.h>

#include "link/motor_digits.h"
#include "link/poll_tables.h"
#include "link/send_program.h"
#include "tests/support/scripted_spirit.h"

namespace {

// What sending one record with the parameters 1, 2, 3, 4, 5 calls ("" for no call).
QString CallFor(int32_t command, std::array<int32_t, 5> params = {1, 2, 3, 4, 5}) {
  // The scripted spirit records each call as text, so a record's whole effect can be compared as
  // one string.
  TScriptedSpirit spirit;
  TCommandRecord record;
  record.Command = command;
  record.Params = params;
  const bool made = SendRecord(spirit, record);
  // SendRecord's result has to agree with what was recorded: true exactly when a call was made.
  EXPECT_EQ(made, !spirit.Calls.isEmpty()) << command;
  EXPECT_LE(spirit.Calls.size(), 1) << command;
  // value(0) gives a null QString when the list is empty, which Qt compares as equal to "".
  return spirit.Calls.value(0);
}

}  // namespace

// The array index is the command number, so an entry put in or left out shifts all that follow.
// The numbers 0, 8, 31, 36, 49 and 50 make no call. The five parameters differ, so a swapped,
// dropped or surplus one changes the text.
TEST(SendRecord, EveryCommandNumberIsItsOneCallWithItsParametersInOrder) {
  // With p1 = 1 the motors text is "1" (motor B).
  const char* expected[61] = {
      "",                                                                                         // 0
      "On(1)", "Off(1)", "Float(1)", "SetFwd(1)", "SetRwd(1)", "AlterDir(1)", "SetPower(1,2,3)",  // 1..7
      "",                                                                                         // 8
      "SetEvent(1,2,3)", "ClearEvent(1,2)", "Poll(1,2)", "SetVar(1,2,3)", "SumVar(1,2,3)",        // 9..13
      "SubVar(1,2,3)", "DivVar(1,2,3)", "MulVar(1,2,3)", "SgnVar(1,2,3)", "AbsVar(1,2,3)",        // 14..18
      "AndVar(1,2,3)", "OrVar(1,2,3)", "Loop(1,2)", "While(1,2,3,4,5)", "If(1,2,3,4,5)",          // 19..23
      "Wait(1,2)", "DatalogNext(1,2)", "SelectDisplay(1,2)", "SendPBMessage(1,2)",                // 24..27
      "BeginOfTask(1)", "DeleteTask(1)", "StartTask(1)", "", "StopTask(1)",                       // 28..32
      "BeginOfSub(1)", "DeleteSub(1)", "Gosub(1)", "", "SetSensorType(1,2)",                      // 33..37
      "ClearSensorValue(1)", "SetSensorMode(1,2,3)", "PlayTone(1,2)", "PlaySystemSound(1)",       // 38..41
      "ClearTimer(1)", "PBPowerDownTime(1)", "SelectPrgm(1)", "SetWatch(1,2)", "SetDatalog(1)",   // 42..46
      "UploadDatalog(1,2)", "PBTxPower(1)", "", "", "SetRetransmitRetries(1,2)",                  // 47..51
      "Endloop()", "Endwhile()", "Endif()", "EndofSub()", "Endoftask()", "Else()",                // 52..57
      "DeleteAllTasks()", "DeleteAllSubs()", "StopAllTasks()",                                    // 58..60
  };
  for (int command = 0; command <= 60; ++command)
    EXPECT_EQ(CallFor(command), QString(expected[command])) << "command " << command;
}

TEST(SendRecord, NumbersOutsideTheTableAreSkipped) {
  // 61 is the first number past the table and -1 the last before it; the outer values guard
  // against indexing with an unchecked number.
  for (int32_t command : {-1, 61, 1000, INT32_MIN}) EXPECT_EQ(CallFor(command), QString()) << command;
}

// Numbers wrap to signed 16 bits: 70000 - 65536 = 4464 and 40000 - 65536 = -25536. For motor
// commands only the first parameter is a selector: SetPower turns 4 into "02" but passes 2 and 7
// as numbers. Selector 15 has no motors, yet the call is still made, with an empty text.
TEST(SendRecord, ParametersPassTheirLow16BitsAndSelectorsTheirDigits) {
  EXPECT_EQ(CallFor(12, {31, 2, 70000, -1, -1}), QString("SetVar(31,2,4464)"));
  EXPECT_EQ(CallFor(12, {0, 2, 40000, -1, -1}), QString("SetVar(0,2,-25536)"));
  EXPECT_EQ(CallFor(12, {0, 2, -32768, -1, -1}), QString("SetVar(0,2,-32768)"));
  EXPECT_EQ(CallFor(4, {6, -1, -1, -1, -1}), QString("SetFwd(10)"));
  EXPECT_EQ(CallFor(4, {12, -1, -1, -1, -1}), QString("SetFwd(012)"));
  EXPECT_EQ(CallFor(7, {4, 2, 7, -1, -1}), QString("SetPower(02,2,7)"));
  EXPECT_EQ(CallFor(1, {15, -1, -1, -1, -1}), QString("On()"));
}

// Order counts: 3 gives "01" but 6 gives "10". Selectors 9 to 14 all give the three motors, and
// anything outside 0 to 14 gives an empty text.
TEST(MotorDigits, EachSelectorGivesItsMotorsInOrder) {
  const struct { int32_t selector; const char* digits; } cases[] = {
      {0, "0"},    {1, "1"},    {2, "2"},    {3, "01"},   {4, "02"},   {5, "12"},  {6, "10"}, {7, "20"},
      {8, "21"},   {9, "012"},  {10, "012"}, {11, "012"}, {12, "012"}, {13, "012"}, {14, "012"},
      {15, ""},    {-1, ""},    {INT32_MAX, ""}, {INT32_MIN, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MotorDigits(c.selector), QString(c.digits)) << c.selector;
}

// Sources without a number list give an empty one, and so do -1 and 17, just outside the valid 0
// to 16.
TEST(PollTables, EachSourceOffersItsNumbersByTheStoredNames) {
  const struct { int source; QStringList items; } cases[] = {
      {1, {"timer_1", "timer_2", "timer_3", "timer_4"}},
      {3, {"Motor_a", "Motor_b", "Motor_c"}},
      {8, {"0"}},
      {9, {"sensor_1", "sensor_2", "sensor_3"}},
      {13, {"sensor_1", "sensor_2", "sensor_3"}},
      {14, {"0"}},
      {15, {"0"}},
      {2, {}}, {4, {}}, {7, {}}, {16, {}}, {-1, {}}, {17, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PollNumberItems(c.source), c.items) << c.source;
  const QStringList variables = PollNumberItems(0);
  // Has to hold before first() and last(), which must not be called on an empty list.
  ASSERT_EQ(variables.size(), 32);
  EXPECT_EQ(variables.first(), "0");
  EXPECT_EQ(variables.last(), "31");
}

// An item's place in the list is its source number, so a new entry in the middle would renumber
// the rest. The dash is part of the check because "1" alone would also match "13-Sensor Boolean".
TEST(PollTables, SourceItemsAreNumberedByTheirIndex) {
  const QStringList sources = PollSourceItems();
  ASSERT_EQ(sources.size(), 17);
  for (int i = 0; i < sources.size(); ++i) EXPECT_TRUE(sources[i].startsWith(QString::number(i) + '-')) << i;
  EXPECT_EQ(sources[3], "3-Motor status");
  EXPECT_EQ(sources[13], "13-Sensor Boolean");
}

// Only a whole match counts: a beginning such as "timer_", a trailing space or an empty text gives
// -1, and a match gives the item's index.
TEST(PollTables, ATextIsAChoiceOnlyWhenItEqualsAnItemIgnoringCase) {
  const QStringList timers = PollNumberItems(1);
  EXPECT_EQ(ItemIndex(timers, "timer_3"), 2);
  EXPECT_EQ(ItemIndex(timers, "TIMER_3"), 2);
  EXPECT_EQ(ItemIndex(timers, "timer_"), -1);
  EXPECT_EQ(ItemIndex(timers, "timer_3 "), -1);
  EXPECT_EQ(ItemIndex(timers, ""), -1);
  EXPECT_EQ(ItemIndex(PollSourceItems(), "1-timer"), 1);
}

// Decimal must fit the signed range, while hex may fill all 32 bits and is taken as two's
// complement, so $FFFFFFFF is -1. A sign may stand before the dollar but not after it, and spaces,
// fractions, exponents and 0x are refused.
TEST(TextToInteger, AcceptsWholeDecimalAndDollarHexWithin32Bits) {
  const struct { const char* text; bool ok; int32_t value; } cases[] = {
      {"10", true, 10},          {"+7", true, 7},           {"-5", true, -5},
      {"0", true, 0},            {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
      {"$10", true, 16},         {"$ff", true, 255},        {"$FFFFFFFF", true, -1},
      {"-$10", true, -16},       {"2147483648", false, 0},  {"$100000000", false, 0},
      {"", false, 0},            {"-", false, 0},           {"$", false, 0},
      {"1.5", false, 0},         {"10 ", false, 0},         {" 10", false, 0},
      {"abc", false, 0},         {"--1", false, 0},         {"+-1", false, 0},
      {"1e3", false, 0},         {"0x10", false, 0},        {"$-1", false, 0},
  };
  for (const auto& c : cases) {
    // Fresh for each row, so a value left by the row before cannot pass for this one's result.
    int32_t value = 0;
    EXPECT_EQ(TextToInteger(c.text, value), c.ok) << c.text;
    // After a refusal the value is not looked at, so these rows say nothing about what it holds
    // then.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}
