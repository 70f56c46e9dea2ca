// The README's "Your first program" passes the check as it stands there, and every statement it
// explains is in it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "checker/check.h"

namespace {

// The first code block after the heading.
std::string FirstProgram() {
  std::ifstream file(KELVARO_README);
  std::stringstream text;
  text << file.rdbuf();
  const std::string readme = text.str();
  const size_t heading = readme.find("\n## Your first program\n");
  const size_t start = readme.find("```\n", heading);
  const size_t end = readme.find("```", start + 4);
  if (heading == std::string::npos || start == std::string::npos || end == std::string::npos) return {};
  return readme.substr(start + 4, end - start - 4);
}

TEST(ReadmeProgram, PassesTheCheck) {
  const std::string program = FirstProgram();
  ASSERT_FALSE(program.empty());
  TCheckerSession session;
  const TCheckOutcome outcome = RunCheck(session, SplitLines(program), {});
  EXPECT_TRUE(outcome.Checked) << outcome.Message;
  EXPECT_EQ(outcome.CodeLines.size(), 11u);
  for (const char* statement : {"SetSensorType(sensor_1,switch_type)", "While(SENVAL,sensor_1,EQ,CON,0)",
                                "Off(Motor_a+Motor_c)", "StartTask(Main)"})
    EXPECT_NE(program.find(statement), std::string::npos) << statement;
}

}  // namespace
