#include <gtest/gtest.h>

#include <string>

#include "language/command_table.h"

namespace {

TEST(FindCommand, WholeNameWithoutRegardToCase) {
  const std::pair<std::string, int> cases[] = {
      {"On", 1},          {"endloop", 52},    {"ENDLOOP", 52},   {"EndLoop", 52},
      {"GoSub", 35},      {"EndWhile", 53},   {"EndIf", 54},     {"EndOfTask", 56},
      {"EndOfSub", 55},   {"setfwd", 4},      {"SetRetransmitRetries", 51}, {"StopAllTasks", 60},
      {"Se", -1},         {"Onn", -1},        {"ClearPBMessage", -1}, {"", -1},
      {" On", -1},        {"On\t", -1},       {"\xD3n", -1},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(FindCommand(name), number) << name;
}

TEST(CommandTable, ReservedNumbersHaveNoNameAndNoPlace) {
  for (int number : {8, 36, 49, 50}) {
    const TCommandRow& row = CommandRow(number);
    EXPECT_TRUE(row.Name.empty());
    EXPECT_EQ(row.ParamCount, 0);
    EXPECT_EQ(row.Class, ccNowhere);
  }
  EXPECT_EQ(CommandRow(0).Class, ccNowhere);
  EXPECT_EQ(CommandRow(61).Class, ccNowhere);
}

TEST(CommandTable, RowsHoldTheirSlotsClassAndLimits) {
  struct TRowCase {
    int Number;
    std::string_view Name;
    int ParamCount;
    std::array<ParamKind, 5> Kinds;
    CommandClass Class;
    int NumberMax;
  };
  const TRowCase rows[] = {
      {7, "SetPower", 3, {pkOutputs, pkSource, pkNumber, pkFree, pkFree}, ccBoth, -1},
      {9, "SetEvent", 3, {pkSource, pkNumber, pkTime, pkFree, pkFree}, ccImmediate, -1},
      {22, "While", 5, {pkSource, pkNumber, pkOperator, pkSource, pkNumber}, ccDownloadable, -1},
      {31, "ResumeTask", 1, {pkNumber, pkFree, pkFree, pkFree, pkFree}, ccNowhere, 9},
      {33, "BeginOfSub", 1, {pkNumber, pkFree, pkFree, pkFree, pkFree}, ccImmediate, 7},
      {39, "SetSensorMode", 3, {pkNumber, pkSensorMode, pkSlope, pkFree, pkFree}, ccBoth, 2},
      {47, "UploadDatalog", 2, {pkFrom, pkSize, pkFree, pkFree, pkFree}, ccImmediate, -1},
      {51, "SetRetransmitRetries", 2, {pkRetriesImmediate, pkRetriesDownload, pkFree, pkFree, pkFree}, ccImmediate, -1},
      {57, "Else", 1, {pkFree, pkFree, pkFree, pkFree, pkFree}, ccDownloadable, -1},
      {60, "StopAllTasks", 1, {pkFree, pkFree, pkFree, pkFree, pkFree}, ccBoth, -1},
  };
  for (const TRowCase& c : rows) {
    const TCommandRow& row = CommandRow(c.Number);
    EXPECT_EQ(row.Name, c.Name);
    EXPECT_EQ(row.ParamCount, c.ParamCount) << c.Name;
    EXPECT_EQ(row.Kinds, c.Kinds) << c.Name;
    EXPECT_EQ(row.Class, c.Class) << c.Name;
    EXPECT_EQ(row.NumberMax, c.NumberMax) << c.Name;
  }
  EXPECT_EQ(SlotKind(7, 0), pkFree);
  EXPECT_EQ(SlotKind(7, 3), pkNumber);
  EXPECT_EQ(SlotKind(7, 4), pkFree);
  EXPECT_EQ(SlotKind(7, 6), pkFree);
}

TEST(CommandTable, SourceRangesPerCommand) {
  struct TRangeCase {
    int Number;
    int Source;
    int Min;
    int Max;
  };
  const TRangeCase cases[] = {
      {7, 0, 0, 31},   {7, 2, 0, 7},   {7, 4, 0, 7},    {7, 1, 0, -1},
      {10, 0, 0, 0},   {11, 2, 0, -1}, {11, 15, 0, 0},  {12, 2, -32768, 32767}, {12, 4, 1, 32767},
      {20, 2, -32768, 32767}, {21, 4, 1, 255}, {23, 3, 0, 2}, {23, 4, 0, -1}, {24, 2, 1, 32767},
      {25, 14, 0, 0},  {25, 2, 0, -1}, {26, 2, 0, 6},   {27, 2, 0, 255},
  };
  for (const TRangeCase& c : cases) {
    const TSourceRange range = CommandRow(c.Number).SourceRange[c.Source];
    EXPECT_EQ(range.Max, c.Max) << c.Number << " source " << c.Source;
    if (c.Max != -1) {
      EXPECT_EQ(range.Min, c.Min) << c.Number << " source " << c.Source;
    }
  }
  // TACC, TACS, MOTCUR and PROGRAM are allowed for no command.
  for (const TCommandRow& row : CommandTable)
    for (int source = 5; source <= 8; ++source) EXPECT_EQ(row.SourceRange[source].Max, -1) << row.Name;
}

}  // namespace

// The numbers the checker, the sender and the session tell commands apart by name the rows they mean.
TEST(CommandTable, NamedNumbersAreTheirRows) {
  const std::pair<CommandNumber, std::string_view> named[] = {
      {cmdLoop, "Loop"},           {cmdWhile, "While"},           {cmdIf, "If"},
      {cmdBeginOfTask, "BeginOfTask"}, {cmdDeleteTask, "DeleteTask"}, {cmdBeginOfSub, "BeginOfSub"},
      {cmdDeleteSub, "DeleteSub"}, {cmdGosub, "Gosub"},           {cmdSelectPrgm, "SelectPrgm"},
      {cmdEndloop, "Endloop"},     {cmdEndwhile, "Endwhile"},     {cmdEndif, "Endif"},
      {cmdEndofSub, "EndofSub"},   {cmdEndoftask, "Endoftask"},   {cmdElse, "Else"},
      {cmdDeleteAllTasks, "DeleteAllTasks"}, {cmdDeleteAllSubs, "DeleteAllSubs"},
  };
  for (const auto& [number, name] : named) EXPECT_EQ(CommandRow(number).Name, name) << number;
}
