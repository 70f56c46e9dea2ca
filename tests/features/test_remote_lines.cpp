// The remote control's lines without widgets: the statement line checked as a program of its own
// (with user strings, its error placed in the line), the kept lines between runs, and the memory
// table from a memory map.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "features/memory_table.h"
#include "features/remote_control.h"
#include "features/statement_history.h"

namespace {

// Each test gets its own temporary settings directory, so history saved by one test, or by the
// user's own program, can't reach another. The paths are set before a test body runs because
// QSettings applies them only to objects created afterwards.
class StatementHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Config.path());
  }
  QTemporaryDir Config;
};

TEST_F(StatementHistory, ALineEnteredAgainMovesToTheEndOnce) {
  TStatementHistory history;
  // The second On(Motor_a) takes the place of the first and lands behind Off(Motor_a); the blank
  // line is not kept.
  for (const char* line : {"On(Motor_a)", "Off(Motor_a)", "On(Motor_a)", "  "}) history.Add(line);
  EXPECT_EQ(history.Lines(), QStringList({"Off(Motor_a)", "On(Motor_a)"}));
  EXPECT_EQ(TStatementHistory().Lines(), history.Lines());  // a later run reads them
}

TEST_F(StatementHistory, OnlyTheNewestAreKept) {
  TStatementHistory history;
  // Five lines too many, numbered from 100, push out 100 to 104, so 105 becomes the oldest.
  for (int i = 0; i < TStatementHistory::kKept + 5; ++i) history.Add(QStringLiteral("PlayTone(%1,10)").arg(100 + i));
  ASSERT_EQ(history.Lines().size(), TStatementHistory::kKept);
  EXPECT_EQ(history.Lines().first(), "PlayTone(105,10)");
}

TEST_F(StatementHistory, UpAndDownWalkBackToWhatWasTyped) {
  TStatementHistory history;
  history.Add("A()");
  history.Add("B()");
  // The first step up puts "typing" aside. Going up stops at the oldest line, and going down past
  // the newest gives "typing" back, then stays there.
  EXPECT_EQ(history.Older("typing"), "B()");
  EXPECT_EQ(history.Older("B()"), "A()");
  EXPECT_EQ(history.Older("A()"), "A()");
  EXPECT_EQ(history.Newer(), "B()");
  EXPECT_EQ(history.Newer(), "typing");
  EXPECT_EQ(history.Newer(), "typing");
}

struct TLineCase {
  const char* Line;
  bool Passed;
  const char* Selected;  // the characters the error selects
};

class StatementLine : public ::testing::TestWithParam<TLineCase> {};

TEST_P(StatementLine, IsCheckedAsAProgramOfItsOwn) {
  const TLineCase& c = GetParam();
  const QString line = QString::fromLatin1(c.Line);
  // The user string defines speed but not fast, so only the SetPower case with speed passes.
  const TStatementCheck check = CheckStatementLine(line, {"#define(speed,3)"});
  EXPECT_EQ(check.Passed, c.Passed) << check.Message.toStdString();
  if (c.Passed) {
    EXPECT_GT(check.Program.CommandCount, 0);
    return;
  }
  EXPECT_TRUE(check.Message.startsWith("Error ")) << check.Message.toStdString();
  // The selection must count from the start of the typed line, not of any program built around it.
  EXPECT_EQ(line.mid(check.SelStart, check.SelLength).toStdString(), c.Selected);
}

// In the third case the selection starts at the blank before Wait, right after the accepted
// statement.
INSTANTIATE_TEST_SUITE_P(Lines, StatementLine,
                         ::testing::Values(TLineCase{"SetPower(Motor_a,CON,speed) On(Motor_a)", true, ""},
                                           TLineCase{"PlaySystemSound(loud_sound)", false, "loud_sound"},
                                           TLineCase{"On(Motor_a) Wait(CON,10)", false, " Wait(CON,10)"},
                                           TLineCase{"SetPower(Motor_a,CON,fast)", false, "fast"}));

TEST(StatementLineStrings, AnErrorInTheUserStringsSaysSo) {
  const TStatementCheck check = CheckStatementLine("On(Motor_a)", {"#define(Motor_a,3)"});
  EXPECT_FALSE(check.Passed);
  EXPECT_TRUE(check.Message.endsWith("(in the user strings)")) << check.Message.toStdString();
}

// Slot 2 holds sub 1 (4 bytes) and task 0 (10 bytes); a datalog of 2 entries and its count.
TEST(MemoryTable, RowsAreTheMapsSizes) {
  std::vector<uint8_t> reply;
  // Words go high byte first: 0x800E becomes 0x80, 0x0E.
  auto word = [&reply](int value) {
    reply.push_back(uint8_t(value >> 8));
    reply.push_back(uint8_t(value));
  };
  constexpr int base = 0x8000;
  // Only index 1, shown as Slot 2, uses its own addresses. Index 0 stays at 0 and later ones at
  // 14, so they come out empty.
  auto start = [](int slot, int at, int from) { return slot == 0 ? 0 : slot == 1 ? at : from; };
  // A size is the distance to the next start: in Slot 2, subs 0 and 1 start at 0 and sub 2 at 4,
  // giving sub 1 its 4 bytes. Task 0 then runs from 4 to 14.
  for (int slot = 0; slot < 5; ++slot)
    for (int sub = 0; sub < 8; ++sub) word(base + start(slot, sub <= 1 ? 0 : 4, 14));
  for (int slot = 0; slot < 5; ++slot)
    for (int task = 0; task < 10; ++task) word(base + start(slot, task == 0 ? 4 : 14, 14));
  // Datalog is 23 - 14 = 9 bytes. The last address is inclusive, so free is 99 - 23 + 1 = 77 and
  // the total 100.
  for (int value : {base + 14, base + 17, base + 23, base + 99}) word(value);
  const std::optional<TBrickMemoryMap> map = TBrickMemoryMap::FromReply(reply);
  ASSERT_TRUE(map);
  const QStringList table = MemoryTable(*map);
  ASSERT_EQ(table.size(), 9);
  EXPECT_EQ(table[1].simplified(), "Slot 1 0 bytes empty");
  EXPECT_EQ(table[2].simplified(), "Slot 2 14 bytes sub 1 (4 bytes), task 0 (10 bytes)");
  EXPECT_EQ(table[6].simplified(), "Datalog 9 bytes");
  EXPECT_EQ(table[7].simplified(), "Free 77 bytes");
  EXPECT_EQ(table[8].simplified(), "Total 100 bytes");
  EXPECT_EQ(FreeText(*map), "77 of 100 bytes free");
}

}  // namespace
