#include <gtest/gtest.h>

#include "language/error_messages.h"

namespace {

TEST(ErrorMessages, TextsAsTheBoxShowsThem) {
  const std::pair<int, std::string> cases[] = {
      {0, "Error 0 No Code"},
      {3, "Error 3 Unknown command"},
      {9, "Error 9 too many open brakets"},
      {17, "Error 17 syntaxe error"},
      {18, "Error 18 NOP"},
      {30, "Error 30 illegal \xB4" "from\xB4 parameter"},
      {36, "Error 36 loop,while,or if-bloc wrong"},
      {45, "Error 45 must be an immediate command"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(ErrorText(code), text);
  EXPECT_EQ(ErrorMessages[10], ErrorMessages[15]);
  EXPECT_EQ(ErrorMessages[38], ErrorMessages[39]);
  EXPECT_EQ(ErrorMessages[30].size(), 24u);
  EXPECT_EQ(ErrorText(-1), "");
  EXPECT_EQ(ErrorText(46), "");
}

TEST(ReportError, RecordsOnlyTheFirstErrorOfACheck) {
  TErrorReport report;
  ReportError(report, 22, 4, 11);
  ReportError(report, 10, 1, 20);
  EXPECT_TRUE(report.ErrorShown);
  EXPECT_EQ(report.Code, 22);
  EXPECT_EQ(report.Message, "Error 22 unknown motor/output identifier");
  EXPECT_EQ(report.SelStart, 3);
  EXPECT_EQ(report.SelLength, 7);
  ReportMessage(report, "String exists", 1, 2);
  EXPECT_EQ(report.Code, 22);
}

}  // namespace
