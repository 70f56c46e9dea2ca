/*
 * Checks that CR, LF and CR LF each end one line: "a\r\r\nb" has an empty line between a and b.
 */
#include <gtest/gtest.h>

#include "checker/check.h"

TEST(SplitLines, FinalLineBreakAddsNoLine) {
  EXPECT_EQ(SplitLines(""), TLines{});
  EXPECT_EQ(SplitLines("a\r\nb\r\n"), (TLines{"a", "b"}));
  EXPECT_EQ(SplitLines("a\nb"), (TLines{"a", "b"}));
  EXPECT_EQ(SplitLines("a\r\r\nb"), (TLines{"a", "", "b"}));
}
