/*
 * Checks how the text of #define lines becomes a table of names and values, and which names may
 * not be defined. ReadText runs ReadUserStrings on a fresh state and returns the result, the error
 * and the table together. The good texts compare the table, the bad ones the message and the
 * selection, which counts from 0. A failed read keeps the definitions made before the error.
 * IsReservedName is tested by itself, with an index of earlier definitions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/check_fixture.h"
#include "checker/user_strings.h"

namespace {

struct TRead {
  bool Read;
  TErrorReport Error;
  TUserStrings Strings;
};

// Strings is filled during the call and the error lives in state, so both are kept in the returned
// value before state ends.
TRead ReadText(const std::string& text) {
  TRead read{};
  TCheckerState state;
  read.Read = ReadUserStrings(state, Lines(text), read.Strings);
  read.Error = state.Error;
  return read;
}

struct TGoodCase {
  std::string Text;
  TUserStrings Strings;
};

// Values are stored as plain decimal text, whatever form they were written in: $1F becomes "31"
// and +7 becomes "7". Line breaks are dropped inside words, so "sp" and "eed" join to speed. Of
// several words between two separators the first one counts, as in "#define and more" or "x y".
// Command names such as On may be defined, and so may names that begin with a digit.
const TGoodCase GoodTexts[] = {
    {"#define(speed,3)", {{"speed", "3"}}},
    {"#DEFINE(speed, 3)", {{"speed", "3"}}},
    {"#Define( speed ,3)", {{"speed", "3"}}},
    {"#define(a,1) #define(b,2)", {{"a", "1"}, {"b", "2"}}},
    {"#define(a,1)#define(b,2)", {{"a", "1"}, {"b", "2"}}},
    {"#def\r\nine(sp\r\need,3)", {{"speed", "3"}}},
    {"#define(x,1)\r\n\r\n{a comment}", {{"x", "1"}}},
    {"#define(x,$1F)", {{"x", "31"}}},
    {"#define(x,+7)", {{"x", "7"}}},
    {"#define(x,-5)", {{"x", "-5"}}},
    {"#define and more(x,1)", {{"x", "1"}}},
    {"#define(1abc,1)#define(On,2)", {{"1abc", "1"}, {"On", "2"}}},
    {"#define(x y,1 2)", {{"x", "1"}}},
    {"{only a comment}", {}},
    {"\r\n\r\n", {}},
};

TEST(ReadUserStrings, ReadsEveryDefinition) {
  for (const TGoodCase& c : GoodTexts) {
    SCOPED_TRACE(c.Text);
    TRead read = ReadText(c.Text);
    ASSERT_TRUE(read.Read) << read.Error.Message;
    ASSERT_EQ(read.Strings.size(), c.Strings.size());
    for (size_t i = 0; i < c.Strings.size(); ++i) {
      EXPECT_EQ(read.Strings[i].Name, c.Strings[i].Name);
      EXPECT_EQ(read.Strings[i].Value, c.Strings[i].Value);
    }
  }
}

// SelStart counts from 0 over the whole text, line breaks included.
struct TBadCase {
  std::string Text;
  std::string_view Message;
  int SelStart;
  int SelLength;
  std::string SelectedText;
};

// Case does not tell names apart, so A clashes with a; its position is 12 for the first definition
// plus 8 for "#define(". An empty name or value has no text to select, and the selection falls on
// the token before it, "#define(" or "x,". A blank after the last definition opens a new token and
// fails, whereas a line break there does not.
const TBadCase BadTexts[] = {
    {"#define(x,1) ", StringDefinitionMessage, 12, 0, ""},
    {"#define(GT,1)", StringExistsMessage, 8, 2, "GT"},
    {"#define(Motor_A,1)", StringExistsMessage, 8, 7, "Motor_A"},
    {"#define(angle_type,4)", StringExistsMessage, 8, 10, "angle_type"},
    {"#define(sensor_1,0)", StringExistsMessage, 8, 8, "sensor_1"},
    {"#define(a,1)#define(A,2)", StringExistsMessage, 20, 1, "A"},
    {"#define(x,abc)", StringDefinitionMessage, 10, 3, "abc"},
    {"#define(x,)", StringDefinitionMessage, 8, 2, "x,"},
    {"#define(,1)", StringDefinitionMessage, 0, 8, "#define("},
    {"#define(x)", StringDefinitionMessage, 8, 1, "x"},
    {"#define(x,1,2)", StringDefinitionMessage, 12, 1, "2"},
    {"define(x,1)", StringDefinitionMessage, 0, 6, "define"},
    {"#define(x,1", StringDefinitionMessage, 10, 0, ""},
    {"#define((x,1)", StringDefinitionMessage, 0, 8, "#define("},
    {"#define(x,1))", StringDefinitionMessage, 10, 2, "1)"},
    {"(x,1)", StringDefinitionMessage, 0, 0, ""},
    {"{open", StringDefinitionMessage, 0, 4, "{ope"},
};

TEST(ReadUserStrings, EachFaultSelectsItsToken) {
  for (const TBadCase& c : BadTexts) {
    SCOPED_TRACE(c.Text);
    TRead read = ReadText(c.Text);
    EXPECT_FALSE(read.Read);
    // The code is the same for both kinds of fault, so the message is what tells them apart.
    EXPECT_EQ(read.Error.Code, -1);
    EXPECT_EQ(read.Error.Message, c.Message);
    EXPECT_EQ(read.Error.SelStart, c.SelStart);
    EXPECT_EQ(read.Error.SelLength, c.SelLength);
    EXPECT_EQ(Selected(c.Text, read.Error.SelStart, read.Error.SelLength), c.SelectedText);
  }
}

// The names run from n0 to n200, which fills the table exactly.
TEST(ReadUserStrings, Holds201Definitions) {
  std::string text;
  for (int i = 0; i < 201; ++i) text += "#define(n" + std::to_string(i) + "," + std::to_string(i) + ")\r\n";
  TRead full = ReadText(text);
  ASSERT_TRUE(full.Read);
  EXPECT_EQ(full.Strings.size(), 201u);

  const std::string extra = "#define(one_more,7)";
  TRead over = ReadText(text + extra);
  EXPECT_FALSE(over.Read);
  EXPECT_EQ(over.Error.Message, StringDefinitionMessage);
  // The value is selected and not the name: the full table is noticed when the finished definition
  // is to be stored. The message is the one for a malformed definition.
  EXPECT_EQ(Selected(text + extra, over.Error.SelStart, over.Error.SelLength), "7");
  EXPECT_EQ(over.Strings.size(), 201u) << "the definitions before the error remain";
}

TEST(IsReservedName, BuiltInNamesOfEveryCategoryAndEarlierDefinitions) {
  const TUserStringIndex earlier = IndexUserStrings({{"speed", "3"}});
  // Case is ignored. Combined motors count as one name, and the three-output form is reserved in
  // its 23-character spelling, ending in "outpu".
  for (std::string_view name : {"var", "SLOT_5", "main", "Click_Sound", "sensor_3", "TIMER_4", "long_range",
                                "no_type", "angle_mode", "Forever", "ne", "motor_c+motor_b",
                                "output_c+output_a+outpu", "SPEED"})
    EXPECT_TRUE(IsReservedName(name, earlier)) << name;
  // Names must match as a whole: speed2 merely begins with speed, and GTE with GT. The full
  // spelling of three outputs is free, as are commands and the empty name.
  for (std::string_view name : {"On", "speed2", "Task_10", "output_c+output_a+output_b", "", "GTE"})
    EXPECT_FALSE(IsReservedName(name, earlier)) << name;
}

}  // namespace
