// Editor places and checker positions of the debugger without widgets: a line break counts two,
// a statement's blanks in front of it are stepped over, and a margin click names the statement of
// its line, or nothing past the lines.

#include <gtest/gtest.h>

#include "features/statement_map.h"

namespace {

const QStringList kLines = {"BeginOfTask(0)", "  SetVar(1,CON,2)", "", "\tEndOfTask()"};

TEST(StatementSpots, AMarginClickNamesTheStatementOfItsLine) {
  const struct {
    int Line;
    int32_t Position;
  } cases[] = {{0, 1}, {1, 19}, {2, 36}, {3, 39}, {4, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(LineStatementPosition(kLines, c.Line), c.Position) << "line " << c.Line;
}

TEST(StatementSpots, ASpotAndItsPositionAreInverse) {
  for (int line = 0; line < kLines.size(); ++line) {
    const int32_t position = LineStatementPosition(kLines, line);
    const TEditorSpot spot = StatementSpot(kLines, position);
    EXPECT_EQ(spot.Line, line);
    EXPECT_EQ(CheckerPosition(kLines, spot.Line, spot.Column), position);
  }
  EXPECT_EQ(StatementSpot(kLines, 1000).Line, -1);
}

}  // namespace
