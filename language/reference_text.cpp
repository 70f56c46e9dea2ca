#include "language/reference_text.h"

#include <span>
#include <string_view>

#include "language/command_reference.h"
#include "language/identifier_tables.h"

namespace {

std::string Str(std::string_view text) { return std::string(text); }

std::string RangeText(int32_t min, int32_t max) {
  if (min == NoLowerBound) return "at most " + std::to_string(max);
  if (min == max) return std::to_string(min);
  return std::to_string(min) + ".." + std::to_string(max);
}

std::string SourceName(int source) { return Str(IdentifierEntries(icSources)[source]); }

std::string AllNamesOf(IdentCategory category) {
  std::string list;
  for (std::string_view name : IdentifierEntries(category)) list += (list.empty() ? "" : ", ") + Str(name);
  return list;
}

// "Main, Task_1 .. Task_9": a category's names, shortened where it has more than three.
std::string NamesOf(IdentCategory category) {
  std::span<const std::string_view> names = IdentifierEntries(category);
  if (names.size() <= 3) return AllNamesOf(category);
  return Str(names[0]) + ", " + Str(names[1]) + " .. " + Str(names.back());
}

// The name a number slot of its own takes from the category of its names.
std::string NumberName(IdentCategory names) {
  switch (names) {
    case icTasks: return "task";
    case icSensors: return "input";
    case icSounds: return "sound";
    case icTimers: return "timer";
    case icSlots: return "slot";
    case icRanges: return "range";
    default: return "number";
  }
}

std::string PlaceOf(const TCommandRow& row) {
  if (row.Number == cmdBeginOfTask || row.Number == cmdBeginOfSub) return "outside tasks and subs, where it begins one";
  if (row.Number == cmdEndofSub) return "at the end of a sub";
  if (row.Number == cmdEndoftask) return "at the end of a task";
  switch (row.Class) {
    case ccBoth: return "anywhere: carried out at once outside a task or sub, downloaded inside one";
    case ccDownloadable: return "only inside a task or sub";
    case ccImmediate: return "only outside tasks and subs, carried out at once";
    default: return "nowhere: the check refuses it in every place";
  }
}

// The allowed sources of a command, each with the numbers that may follow it.
std::vector<TParamRange> SourceRanges(const TCommandRow& row) {
  std::vector<TParamRange> ranges;
  for (int source = 0; source < SourceTypeCount; ++source)
    if (row.SourceRange[source].Max >= row.SourceRange[source].Min && row.SourceRange[source].Max >= 0)
      ranges.push_back({SourceName(source), row.SourceRange[source].Min, row.SourceRange[source].Max});
  return ranges;
}

void DescribeSourceSlot(const TCommandRow& row, TParamEntry& entry) {
  for (const TParamRange& range : SourceRanges(row)) {
    const int source = FindBuiltInIdentifier(range.Label, icSources);
    entry.Ranges.push_back({range.Label, source, source});
    entry.Values += (entry.Values.empty() ? "" : ", ") + range.Label;
  }
}

// The number after the source is named for what it is where a command has one meaning for it.
struct TNumberName {
  int Command;
  std::string_view Name;
};

constexpr TNumberName NumbersAfterSource[] = {
    {7, "power"}, {21, "count"}, {24, "time"}, {26, "display"}, {27, "message"},
};

void DescribeNumberAfterSource(const TCommandRow& row, TParamEntry& entry) {
  for (const TNumberName& named : NumbersAfterSource)
    if (named.Command == row.Number) entry.Name = Str(named.Name);
  entry.Ranges = SourceRanges(row);
  for (const TParamRange& range : entry.Ranges)
    entry.Values += (entry.Values.empty() ? "" : ", ") + range.Label + " " + RangeText(range.Min, range.Max);
  entry.Holds = "after CON the value itself, after another source which one";
}

void DescribeOwnNumber(const TCommandRow& row, const TCommandReference& reference, TParamEntry& entry) {
  entry.Name = NumberName(reference.NumberNames);
  entry.Ranges = {{"", 0, row.NumberMax}};
  entry.Values = RangeText(0, row.NumberMax);
  if (reference.NumberNames != icNone) entry.Values += " or " + NamesOf(reference.NumberNames);
  entry.Holds = "which " + entry.Name;
  if (reference.NumberNames == icNone) entry.Holds = "which one";
}

// Kinds with bounds of their own, or of the command, and names of a category.
void DescribeBoundedSlot(const TCommandReference& reference, TParamEntry& entry) {
  const TKindReference& kind = KindReference(entry.Kind);
  const TValueBounds bounds = kind.Bounds.Max >= kind.Bounds.Min ? kind.Bounds : reference.Bounds;
  entry.Ranges = {{"", bounds.Min, bounds.Max}};
  entry.Values = RangeText(bounds.Min, bounds.Max);
  if (entry.Kind == pkOperator) entry.Values = AllNamesOf(icOperators) + " (0..3), or a number up to 3";
  if (entry.Kind == pkSensorType) entry.Values += " or " + NamesOf(icSensorTypes);
  if (entry.Kind == pkSensorMode) entry.Values += " or " + NamesOf(icSensorModes);
  if (entry.Kind == pkTime) entry.Holds = reference.Number == 43 ? "a time in minutes"
                                          : reference.Number == 40 ? "a time in hundredths of a second"
                                                                   : "a time";
}

TParamEntry DescribeSlot(const TCommandRow& row, const TCommandReference& reference, int slot) {
  const ParamKind kind = row.Kinds[slot - 1];
  TParamEntry entry{slot, kind, Str(KindReference(kind).Name), "", Str(KindReference(kind).Holds), {}};
  const bool afterSource = slot > 1 && row.Kinds[slot - 2] == pkSource;
  if (kind == pkSource) DescribeSourceSlot(row, entry);
  else if (kind == pkOutputs) entry.Values = "a name of Motors or Outputs (values 0..14)";
  else if (kind == pkNumber && afterSource) DescribeNumberAfterSource(row, entry);
  else if (kind == pkNumber) DescribeOwnNumber(row, reference, entry);
  else DescribeBoundedSlot(reference, entry);
  return entry;
}

// A command with two slots of one kind numbers both: While(source1, number1, operator, source2, number2).
void NumberRepeatedNames(std::vector<TParamEntry>& params) {
  for (TParamEntry& entry : params) {
    int seen = 0, before = 0;
    for (const TParamEntry& other : params) {
      seen += other.Kind == entry.Kind;
      before += other.Kind == entry.Kind && other.Slot < entry.Slot;
    }
    if (seen > 1) entry.Name += std::to_string(before + 1);
  }
}

std::string SignatureOf(const TCommandEntry& entry) {
  std::string signature = entry.Name + "(";
  for (const TParamEntry& param : entry.Params)
    signature += (param.Slot > 1 ? ", " : "") + param.Name;
  return signature + ")";
}

}  // namespace

TCommandEntry DescribeCommand(int number) {
  const TCommandRow& row = CommandRow(number);
  const TCommandReference& reference = CommandReference(number);
  TCommandEntry entry{row.Number, Str(row.Name), "", PlaceOf(row), Str(reference.Does), Str(reference.Example), {}};
  for (int slot = 1; slot <= row.ParamCount; ++slot)
    if (row.Kinds[slot - 1] != pkFree) entry.Params.push_back(DescribeSlot(row, reference, slot));
  NumberRepeatedNames(entry.Params);
  entry.Signature = SignatureOf(entry);
  return entry;
}

std::vector<TCommandEntry> CommandEntries() {
  std::vector<TCommandEntry> entries;
  for (const TCommandRow& row : CommandTable)
    if (!row.Name.empty()) entries.push_back(DescribeCommand(row.Number));
  return entries;
}

std::string CommandTooltip(int number) {
  if (number < 1 || number > LastCommandNumber || CommandRow(number).Name.empty()) return {};
  const TCommandEntry entry = DescribeCommand(number);
  std::string tip = entry.Signature;
  for (const TParamEntry& param : entry.Params) tip += "\n" + param.Name + ": " + param.Values;
  return tip + "\nWhere: " + entry.Place;
}
