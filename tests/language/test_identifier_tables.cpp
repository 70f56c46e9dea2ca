#include <gtest/gtest.h>

#include <string>

#include "language/identifier_tables.h"

namespace {

struct TLookup {
  std::string Token;
  IdentCategory Category;
  int Value;
};

const TLookup Lookups[] = {
    {"motor_A+MOTOR_c", icMotors, 4},     {"Motor_A+Motor_C", icMotors, 4},
    {"Motor_C+Motor_b+Motor_a", icMotors, 14},
    {"Fahrenheit_MOde", icSensorModes, 6}, {"Click_Sound", icSounds, 0},
    {"Var", icSources, 0},                {"Output_B", icOutputs, 1},
    {"output_a+output_b+outpu", icOutputs, 9},
    {"output_a+output_B+output_C", icOutputs, -1},
    {"angle_type", icSensorTypes, 4},     {"PROGRAM", icSources, 8},
    {"PBMESS", icSources, 15},            {"Task_9", icTasks, 9},
    {"Slot_6", icSlots, -1},              {"Task_10", icTasks, -1},
    {"timer_0", icTimers, -1},            {"sensor_4", icSensors, -1},
    {"sensor_2", icTimers, -1},           {"forever", icForever, 0},
    {"ne", icOperators, 3},               {"", icSources, -1},
    {"long_range", icRanges, 1},          {"sweep_up_sound", icSounds, 3},
    {"VAR", static_cast<IdentCategory>(0), -1},
    {"VAR", static_cast<IdentCategory>(14), -1},
};

TEST(FindIdentifier, PositionInTheCategory) {
  for (const TLookup& c : Lookups) EXPECT_EQ(FindIdentifier(c.Token, c.Category, TUserStrings{}), c.Value) << c.Token;
}

TEST(FindIdentifier, FallsBackOnUserStringsInEveryCategory) {
  const TUserStrings userStrings{{"speed", "3"}, {"minus", "-4"}, {"Speed2", "12"}};
  for (int category = icSources; category <= icOutputs; ++category) {
    EXPECT_EQ(FindIdentifier("SPEED", static_cast<IdentCategory>(category), userStrings), 3);
    EXPECT_EQ(FindIdentifier("minus", static_cast<IdentCategory>(category), userStrings), -4);
    EXPECT_EQ(FindIdentifier("spee", static_cast<IdentCategory>(category), userStrings), -1);
  }
  EXPECT_EQ(FindIdentifier("GT", icOperators, userStrings), 0);
  EXPECT_EQ(FindUserString("speed2", userStrings), 12);
}

TEST(FindIdentifier, TheIndexAnswersAsTheTableDoes) {
  const TUserStrings userStrings{{"speed", "3"}, {"SPEED", "9"}, {"minus", "-4"}, {"odd", "x1"}};
  const TUserStringIndex index = IndexUserStrings(userStrings);
  for (std::string_view token : {"speed", "Speed", "minus", "odd", "spee", "", "GT", "sensor_2"})
    for (int category = icSources; category <= icOutputs; ++category)
      EXPECT_EQ(FindIdentifier(token, static_cast<IdentCategory>(category), index),
                FindIdentifier(token, static_cast<IdentCategory>(category), userStrings))
          << token << " in " << category;
}

TEST(IsBuiltInName, AnyCategoryWholeNameOnly) {
  for (std::string_view name : {"VAR", "slot_1", "TASK_9", "sweep_down_sound", "Motor_C+Motor_b+Motor_a",
                                "OUTPUT_C+OUTPUT_B+OUTPU", "gt", "Forever"})
    EXPECT_TRUE(IsBuiltInName(name)) << name;
  for (std::string_view name : {"VA", "VARS", "", "output_c+output_b+output_a", "On"})
    EXPECT_FALSE(IsBuiltInName(name)) << name;
}

TEST(IdentifierEntries, CategoriesAsStored) {
  const std::pair<IdentCategory, size_t> sizes[] = {
      {icSources, 16}, {icSlots, 5}, {icTasks, 10}, {icSounds, 6}, {icSensors, 3}, {icTimers, 4},
      {icRanges, 2}, {icSensorTypes, 5}, {icSensorModes, 8}, {icForever, 1}, {icOperators, 4},
      {icMotors, 15}, {icOutputs, 15}};
  for (const auto& [category, size] : sizes) {
    EXPECT_EQ(IdentifierEntries(category).size(), size) << category;
    for (std::string_view entry : IdentifierEntries(category))
      EXPECT_LE(entry.size(), static_cast<size_t>(IdentifierFieldLength(category))) << entry;
  }
  EXPECT_EQ(IdentifierEntries(icSensors)[0], "sensor_1");
  EXPECT_EQ(IdentifierEntries(icTimers)[3], "timer_4");
  EXPECT_EQ(IdentifierEntries(icMotors)[0], "Motor_a");
  EXPECT_EQ(IdentifierEntries(icMotors)[12], "Motor_b+Motor_C+Motor_a");
  EXPECT_EQ(IdentifierEntries(icOutputs)[14], "output_C+output_b+outpu");
  EXPECT_TRUE(IdentifierEntries(static_cast<IdentCategory>(0)).empty());
}

TEST(IsSameName, OnlyAsciiLettersIgnoreCase) {
  EXPECT_TRUE(IsSameName("Motor_A", "MOTOR_a"));
  EXPECT_TRUE(IsSameName("", ""));
  EXPECT_FALSE(IsSameName("On", "Onx"));
  EXPECT_FALSE(IsSameName("[", "{"));  // [ and { differ by the same bit as letters do
  EXPECT_FALSE(IsSameName("@", "`"));
  EXPECT_FALSE(IsSameName("\xE9", "\xC9"));  // é and É are not ASCII letters
}

}  // namespace
