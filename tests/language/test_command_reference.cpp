// The reference against the tables it is made from and against the real check: every command and
// identifier is in it, every range it states is the one the check applies (the bounds pass, the
// numbers just outside them fail), and every example passes the check.

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

#include "checker/check.h"
#include "language/command_reference.h"
#include "language/identifier_tables.h"
#include "language/reference_text.h"

namespace {

// The errors of a refused parameter: "Illegal parameter" at "," or ")", and the unknown names.
bool ParameterRefused(const TCheckOutcome& outcome) {
  return outcome.ErrorCode == 10 || outcome.ErrorCode == 15 ||
         (outcome.ErrorCode >= 19 && outcome.ErrorCode <= 34);
}

TCheckOutcome CheckText(const std::string& source) {
  TCheckerSession session;
  return RunCheck(session, SplitLines(source), {});
}

// A statement with `value` in one slot and an accepted value in every other; `source` is the
// label of the source the probed slot's range belongs to, if any.
std::string Statement(const TCommandEntry& entry, int probedSlot, const std::string& value,
                      const std::string& source) {
  std::string text = entry.Name + "(";
  for (const TParamEntry& param : entry.Params) {
    std::string written;
    if (param.Slot == probedSlot) written = value;
    else if (param.Kind == pkOutputs) written = "Motor_a";
    else if (param.Kind == pkSource) written = source.empty() ? param.Ranges.front().Label : source;
    else {
      const TParamRange* range = &param.Ranges.front();
      for (const TParamRange& r : param.Ranges)
        if (!source.empty() && r.Label == source) range = &r;
      written = std::to_string(range->Min == NoLowerBound ? range->Max : range->Min);
    }
    text += (param.Slot > 1 ? "," : "") + written;
  }
  return text + ")";
}

bool Accepted(const TCommandEntry& entry, int slot, int64_t value, const std::string& source) {
  return !ParameterRefused(CheckText(Statement(entry, slot, std::to_string(value), source)));
}

TEST(CommandReference, EveryNamedCommandHasItsEntryAndNoOther) {
  std::set<std::string> named;
  for (const TCommandRow& row : CommandTable)
    if (!row.Name.empty()) named.insert(std::string(row.Name));
  const std::string markdown = MarkdownReference();
  const std::string roff = RoffReference();
  std::set<std::string> described;
  for (const TCommandEntry& entry : CommandEntries()) {
    described.insert(entry.Name);
    EXPECT_EQ(entry.Name, CommandRow(entry.Number).Name);
    EXPECT_FALSE(entry.Does.empty()) << entry.Name;
    EXPECT_NE(markdown.find("\n### " + entry.Name + "\n\n`" + entry.Signature + "`"), std::string::npos) << entry.Name;
    EXPECT_NE(roff.find("\n.SS \\&" + entry.Signature + "\n"), std::string::npos) << entry.Name;
  }
  EXPECT_EQ(described, named);
}

TEST(CommandReference, RowsStandWhereTheTableNeedsThem) {
  for (const TCommandRow& row : CommandTable) {
    const TCommandReference& reference = CommandReference(row.Number);
    EXPECT_EQ(reference.Does.empty(), row.Name.empty()) << row.Number;
    bool byCommand = false;
    for (ParamKind kind : row.Kinds) byCommand = byCommand || kind == pkTime || kind == pkSize;
    EXPECT_EQ(byCommand, reference.Bounds.Max >= reference.Bounds.Min) << row.Name;
    if (reference.NumberNames == icNone) continue;
    // The names offered for a number slot are exactly the numbers it takes.
    EXPECT_EQ(static_cast<int>(IdentifierEntries(reference.NumberNames).size()), row.NumberMax + 1) << row.Name;
  }
}

TEST(CommandReference, EveryIdentifierIsListedWithItsValue) {
  const std::string markdown = MarkdownReference();
  for (int category = 1; category <= IdentCategoryCount; ++category) {
    const auto entries = IdentifierEntries(static_cast<IdentCategory>(category));
    ASSERT_FALSE(entries.empty());
    EXPECT_NE(
        markdown.find("\n### " + std::string(CategoryReference(static_cast<IdentCategory>(category)).Title) + "\n"),
        std::string::npos);
    for (size_t value = 0; value < entries.size(); ++value)
      EXPECT_NE(markdown.find("\n| " + std::string(entries[value]) + " | " + std::to_string(value) + " |"),
                std::string::npos)
          << entries[value];
  }
}

TEST(CommandReference, SourcesListedAreExactlyThoseTheCheckTakes) {
  for (const TCommandEntry& entry : CommandEntries())
    for (const TParamEntry& param : entry.Params) {
      if (param.Kind != pkSource) continue;
      std::set<int> listed;
      for (const TParamRange& range : param.Ranges) listed.insert(range.Min);
      for (int source = 0; source < SourceTypeCount; ++source) {
        const std::string name(IdentifierEntries(icSources)[source]);
        const bool taken = !ParameterRefused(CheckText(Statement(entry, param.Slot, name, name)));
        EXPECT_EQ(taken, listed.contains(source)) << entry.Name << " slot " << param.Slot << " " << name;
      }
    }
}

TEST(CommandReference, EveryRangeIsTheOneTheCheckApplies) {
  for (const TCommandEntry& entry : CommandEntries())
    for (const TParamEntry& param : entry.Params) {
      if (param.Kind == pkSource || param.Kind == pkOutputs) continue;
      ASSERT_FALSE(param.Ranges.empty()) << entry.Name << " " << param.Name;
      for (const TParamRange& range : param.Ranges) {
        const std::string where = entry.Name + " " + param.Name + " " + range.Label;
        EXPECT_TRUE(Accepted(entry, param.Slot, range.Max, range.Label)) << where;
        EXPECT_FALSE(Accepted(entry, param.Slot, int64_t{range.Max} + 1, range.Label)) << where;
        if (range.Min == NoLowerBound) {
          EXPECT_TRUE(Accepted(entry, param.Slot, std::numeric_limits<int32_t>::min(), range.Label)) << where;
          continue;
        }
        EXPECT_TRUE(Accepted(entry, param.Slot, range.Min, range.Label)) << where;
        EXPECT_FALSE(Accepted(entry, param.Slot, int64_t{range.Min} - 1, range.Label)) << where;
      }
    }
}

TEST(CommandReference, EveryExampleIsTwoLinesThatPassTheCheck) {
  for (const TCommandEntry& entry : CommandEntries()) {
    EXPECT_EQ(std::count(entry.Example.begin(), entry.Example.end(), '\n'), 1) << entry.Name;
    EXPECT_NE(FoldedName(entry.Example).find(FoldedName(entry.Name)), std::string::npos) << entry.Name;
    const bool inTask = CommandRow(entry.Number).Class == ccDownloadable;
    const std::string program = inTask ? "BeginOfTask(Main)\n" + entry.Example + "\nEndoftask()" : entry.Example;
    const TCheckOutcome outcome = CheckText(program);
    EXPECT_TRUE(outcome.Checked) << entry.Name << ": " << outcome.Message;
  }
}

TEST(CommandReference, TooltipShowsTheSignatureAndEachParametersValues) {
  EXPECT_EQ(CommandTooltip(FindCommand("SetPower")),
            "SetPower(outputs, source, power)\n"
            "outputs: a name of Motors or Outputs (values 0..14)\n"
            "source: VAR, CON, RAN\n"
            "power: VAR 0..31, CON 0..7, RAN 0..7\n"
            "Where: anywhere: carried out at once outside a task or sub, downloaded inside one");
  EXPECT_EQ(CommandTooltip(FindCommand("Endloop")), "Endloop()\nWhere: only inside a task or sub");
  EXPECT_EQ(CommandTooltip(FindCommand("ClearPBMessage")), "");
  EXPECT_EQ(CommandTooltip(8), "");
}

}  // namespace
