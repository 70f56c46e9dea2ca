#include "checker/parameters.h"

#include <array>
#include <limits>
#include <span>

#include "language/command_table.h"

namespace {

constexpr int32_t NoLowerBound = std::numeric_limits<int32_t>::min();

constexpr IdentCategory SourceNames[] = {icSources};
constexpr IdentCategory OutputNames[] = {icMotors, icOutputs};
constexpr IdentCategory OperatorNames[] = {icOperators};
constexpr IdentCategory NumberNames[] = {icSlots, icTasks, icSounds, icSensors, icTimers,
                                         icRanges, icSensorTypes, icSensorModes, icForever};
constexpr IdentCategory TypeNames[] = {icSensorTypes};
constexpr IdentCategory ModeNames[] = {icSensorModes};

// What each kind accepts. Bounds are inclusive; kinds whose bounds depend on the command take
// them from CommandBounds, pkNumber from the source before it or the command's NumberMax.
struct TKindRule {
  ParamKind Kind;
  int Code;  // reported for a name that no category and no user-defined string knows
  std::span<const IdentCategory> Categories;
  int32_t Min;
  int32_t Max;
};

constexpr std::array<TKindRule, 17> KindRules{{
  // Kind               Code  Names           Min           Max
  {pkSource,            19,   SourceNames,    0,            15},     //  1
  {pkOutputs,           22,   OutputNames,    0,            0},      //  2 no range test
  {pkVariable,          23,   SourceNames,    NoLowerBound, 31},     //  3
  {pkOperator,          24,   OperatorNames,  NoLowerBound, 3},      //  4
  {pkTime,              25,   OperatorNames,  0,            -1},     //  5 by command
  {pkNumber,            20,   NumberNames,    0,            -1},     //  6 by source or NumberMax
  {pkFree,              0,    {},             0,            0},      //  7 not examined
  {pkFrequency,         26,   OperatorNames,  1,            20000},  //  8
  {pkSensorType,        27,   TypeNames,      0,            4},      //  9
  {pkSensorMode,        28,   ModeNames,      0,            7},      // 10
  {pkSlope,             29,   OperatorNames,  0,            31},     // 11
  {pkFrom,              30,   OperatorNames,  0,            32000},  // 12
  {pkSize,              31,   OperatorNames,  0,            -1},     // 13 by command
  {pkHours,             32,   OperatorNames,  0,            23},     // 14
  {pkMinutes,           33,   OperatorNames,  0,            59},     // 15
  {pkRetriesImmediate,  34,   OperatorNames,  0,            32767},  // 16
  {pkRetriesDownload,   34,   OperatorNames,  0,            32767},  // 17
}};

constexpr bool RowsCarryTheirKinds() {
  for (size_t i = 0; i < KindRules.size(); ++i)
    if (KindRules[i].Kind != static_cast<int>(i) + 1) return false;
  return true;
}
static_assert(RowsCarryTheirKinds(), "row i of KindRules must describe kind i");

struct TCommandBound {
  ParamKind Kind;
  int Command;
  int32_t Min;
  int32_t Max;
};

constexpr TCommandBound CommandBounds[] = {
  // Kind    Command  Min  Max
  {pkTime,    9,      0,   10000},  // SetEvent
  {pkTime,   10,      0,   10000},  // ClearEvent
  {pkTime,   40,      1,   255},    // PlayTone
  {pkTime,   43,      0,   255},    // PBPowerDownTime
  {pkSize,   46,      0,   1},      // SetDatalog
  {pkSize,   47,      1,   50},     // UploadDatalog
};

bool InBounds(const TKindRule& rule, int command, int32_t value) {
  int32_t min = rule.Min, max = rule.Max;
  for (const TCommandBound& bound : CommandBounds)
    if (bound.Kind == rule.Kind && bound.Command == command) min = bound.Min, max = bound.Max;
  return value >= min && value <= max;
}

// Each category in turn, every lookup falling back on the user-defined strings: the first
// non-negative answer wins.
int32_t LookUpName(std::string_view token, std::span<const IdentCategory> categories,
                   const TUserStringIndex& userStrings) {
  for (size_t i = 0; i < categories.size(); ++i) {
    int32_t value = i == 0 ? FindIdentifier(token, categories[i], userStrings)
                           : FindBuiltInIdentifier(token, categories[i]);
    if (value >= 0) return value;
  }
  return -1;
}

bool NumberInRange(TCheckerState& s, int32_t value) {
  const TCommandRow& row = CommandRow(s.CurrentCommand);
  if (s.ParamIndex > 1 && SlotKind(s.CurrentCommand, s.ParamIndex - 1) == pkSource) {
    int32_t source = s.ParamValues[s.ParamIndex - 2];
    if (source < 0 || source >= SourceTypeCount) return false;
    return value >= row.SourceRange[source].Min && value <= row.SourceRange[source].Max;
  }
  if (s.CurrentCommand < 28) return ReportAtToken(s, 21);  // guards the table: no such slot below 28
  return value >= 0 && value <= row.NumberMax;
}

bool ReadDigits(std::string_view digits, int base, uint64_t limit, uint64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : base;
    if (digit >= base) return false;
    value = value * base + digit;
    if (value > limit) return false;
  }
  return true;
}

}  // namespace

std::span<const IdentCategory> KindCategories(ParamKind kind) {
  if (kind < 1 || kind > static_cast<int>(KindRules.size())) return {};
  return KindRules[kind - 1].Categories;
}

bool ReadNumber(std::string_view text, int32_t& value) {
  uint64_t magnitude = 0;
  if (!text.empty() && text[0] == '$') {
    if (!ReadDigits(text.substr(1), 16, 0xFFFFFFFFu, magnitude)) return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    return true;
  }
  bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  if (!ReadDigits(text, 10, negative ? 2147483648u : 2147483647u, magnitude)) return false;
  value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
  return true;
}

bool CheckParameter(TCheckerState& state, std::string_view token, const TUserStringIndex& userStrings) {
  const ParamKind kind = SlotKind(state.CurrentCommand, state.ParamIndex);
  if (kind == pkFree) return true;
  const TKindRule& rule = KindRules[kind - 1];
  int32_t value = 0;
  if (kind == pkOutputs || !ReadNumber(token, value)) {
    value = LookUpName(token, rule.Categories, userStrings);
    if (value < 0) return ReportAtToken(state, rule.Code);
  }
  state.ParamValues[state.ParamIndex - 1] = value;
  switch (kind) {
    case pkOutputs:
      return true;
    case pkNumber:
      return NumberInRange(state, value);
    case pkSource:
      return InBounds(rule, state.CurrentCommand, value) &&
             CommandRow(state.CurrentCommand).SourceRange[value].Max != -1;
    default:
      return InBounds(rule, state.CurrentCommand, value);
  }
}
