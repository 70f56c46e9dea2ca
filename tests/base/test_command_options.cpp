// The command-line rules every program reads its options by, on a table of the kind the programs
// use: both forms of a value, "--" and "-", negative numbers, and what is wrong told by name.
#include <gtest/gtest.h>

#include "base/command_options.h"

namespace {

constexpr TOptionRow Table[] = {{"tower", 0, true, "a DEVICE"}, {"quiet", 'q'}, {"speed", 0, true}};

struct TCase {
  std::vector<std::string> Words{};
  std::vector<std::string> Operands{};
  std::string Tower{};  // the value of --tower, "" when not given
  bool Quiet = false;
  std::string Error{};
};

class CommandOptions : public testing::TestWithParam<TCase> {};

TEST_P(CommandOptions, ReadsTheWordsByTheRules) {
  const TCase& c = GetParam();
  const TCommandLine line = ParseCommandLine(c.Words, Table);
  EXPECT_EQ(line.Error, c.Error);
  if (!c.Error.empty()) return;
  EXPECT_EQ(line.Operands, c.Operands);
  EXPECT_EQ(line.Value("tower"), c.Tower);
  EXPECT_EQ(line.Has("quiet"), c.Quiet);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CommandOptions,
    testing::Values(
        TCase{{"send", "--tower=/dev/x", "a.klx"}, {"send", "a.klx"}, "/dev/x"},
        TCase{{"send", "--tower", "/dev/x", "a.klx"}, {"send", "a.klx"}, "/dev/x"},
        TCase{{"--tower", "-odd-name", "alive"}, {"alive"}, "-odd-name"},  // a value may begin with "-"
        TCase{{"-q", "send"}, {"send"}, "", true},
        TCase{{"--quiet", "--", "--quiet", "-"}, {"--quiet", "-"}, "", true},
        TCase{{"setvar", "1", "-5", "-$10"}, {"setvar", "1", "-5", "-$10"}},
        TCase{{"--tower=", "x"}, {"x"}, ""},
        TCase{{"--bogus"}, {}, "", false, "unknown option --bogus"},
        TCase{{"--bogus=3"}, {}, "", false, "unknown option --bogus"},
        TCase{{"-x"}, {}, "", false, "unknown option -x"},
        TCase{{"-qq"}, {}, "", false, "unknown option -qq"},
        TCase{{"--quiet=yes"}, {}, "", false, "option --quiet takes no value"},
        TCase{{"alive", "--tower"}, {}, "", false, "--tower needs a DEVICE"},
        TCase{{"--speed"}, {}, "", false, "--speed needs a value"}));

TEST(CommandOptions, TheLastValueGivenCounts) {
  const TCommandLine line = ParseCommandLine({"--speed", "2", "--speed=4"}, Table);
  EXPECT_EQ(line.Value("speed"), "4");
  ASSERT_EQ(line.Options.size(), 2u);
  EXPECT_EQ(line.Options[0].Value, "2");
}

}  // namespace
