/*
 * Explains an error in one parameter: what the slot takes, then what was written there. A value
 * that was read but refused goes to OutsideRange, which finds it, and a source before it, in the
 * scan context. A name that was not accepted goes to WhatNameIs, which looks for it among the
 * built-in names, the user strings and the numbers. Only a name found in none of them is compared
 * with the names the slot takes, by NearestName through LikelyName. Slots count from 1, while the
 * arrays of values and kinds count from 0.
 */
#include "checker/parameter_explanation.h"

#include "checker/error_explanation.h"
#include "checker/parameters.h"
#include "language/command_reference.h"
#include "language/command_table.h"
#include "language/reference_text.h"

namespace {

std::string Str(std::string_view text) { return std::string(text); }

// The result points at an element of entry.Params, so callers keep the entry in a local while they
// use it. Null means that the slot has no description.
const TParamEntry* ParamOf(const TCommandEntry& entry, int slot) {
  for (const TParamEntry& param : entry.Params)
    if (param.Slot == slot) return &param;
  return nullptr;
}

// "the outputs take", "the power takes".
std::string Subject(const std::string& name) {
  const bool plural = !name.empty() && name.back() == 's';
  return "the " + name + (plural ? " take " : " takes ");
}

// The text written, with the number it stood for where that is not plain to see.
std::string Written(const std::string& token, int32_t value) {
  // 300 is shown alone, but 007 as "007 (7)".
  if (token == std::to_string(value)) return token;
  return Shown(token) + " (" + std::to_string(value) + ")";
}

std::string SourceName(int32_t source) {
  if (source < 0 || source >= SourceTypeCount) return std::to_string(source);
  return Str(IdentifierEntries(icSources)[source]);
}

std::string RangeAfterSource(const TCommandRow& row, int32_t source, const std::string& name) {
  // source is used as an index unchecked, so the caller must have limited it to 0..SourceTypeCount
  // - 1. The subject ends in a comma, so its verb is always "takes".
  const TSourceRange range = row.SourceRange[source];
  return Subject(name + ", with source " + SourceName(source) + ",") + std::to_string(range.Min) +
         " to " + std::to_string(range.Max);
}

// Codes 10 and 15: the value was read, and lies outside what the slot takes.
std::string OutsideRange(const TErrorContext& context, const std::string& token) {
  const TCommandRow& row = CommandRow(context.Command);
  const TCommandEntry entry = DescribeCommand(context.Command);
  const TParamEntry* param = ParamOf(entry, context.Slot);
  // Returning here also keeps a slot without a description from being used as an index below.
  if (!param) return entry.Name + ": parameter " + std::to_string(context.Slot) + " is refused";
  const int32_t value = context.Values[context.Slot - 1];
  const std::string head = entry.Name + ": ";
  if (param->Kind == pkSource)
    return head + Subject(param->Name) + param->Values + "; " + Written(token, value) + " is not one of them";
  // For slot 3 the slot before it is Kinds[1], with its value in Values[1]. Slot 1 has none before
  // it, and testing that first keeps the index from going below 0.
  const bool afterSource = context.Slot > 1 && row.Kinds[context.Slot - 2] == pkSource;
  if (param->Kind == pkNumber && afterSource) {
    const int32_t source = context.Values[context.Slot - 2];
    if (source >= 0 && source < SourceTypeCount)
      return head + RangeAfterSource(row, source, param->Name) + "; " + Written(token, value) + " is outside";
  }
  return head + Subject(param->Name) + param->Values + "; " + Written(token, value) + " is outside";
}

std::string BuiltInNameOf(const std::string& token) {
  for (int category = 1; category <= IdentCategoryCount; ++category) {
    const int32_t value = FindBuiltInIdentifier(token, static_cast<IdentCategory>(category));
    if (value < 0) continue;
    const std::string title = Str(CategoryReference(static_cast<IdentCategory>(category)).Title);
    return Shown(token) + " is a name of " + title + " (" + std::to_string(value) + "), not one of these";
  }
  return {};
}

// The nearest of the names a slot of this kind takes, to a name it does not know.
std::string NearestName(ParamKind kind, const std::string& token) {
  std::vector<std::string_view> names;
  // The order of categories matters: of equally near names the first one is proposed.
  for (IdentCategory category : KindCategories(kind))
    for (std::string_view name : IdentifierEntries(category)) names.push_back(name);
  const std::string likely = LikelyName(token, names);
  return likely.empty() ? "" : "; " + likely + "?";
}

}  // namespace

std::string Shown(const std::string& token) {
  std::string shown;
  for (char c : token) shown += c == '\t' ? std::string("<tab>") : std::string(1, c);
  return shown;
}

std::string WhatNameIs(const std::string& token, const TUserStrings& userStrings) {
  if (token.find('\t') != std::string::npos)
    return "a tab is not a blank in RCX Code, so " + Shown(token) + " is read as one name";
  if (token.empty()) return "nothing is written";
  // This comes before the user strings, so a built-in name is reported as such even if a user
  // string shares it.
  if (std::string named = BuiltInNameOf(token); !named.empty()) return named;
  for (const TUserString& string : userStrings) {
    int32_t value = 0;
    if (IsSameName(string.Name, token) && ReadNumber(string.Value, value) && value < 0)
      return Shown(token) + " is a user string of value " + string.Value +
             ", and a negative user string is never found";
  }
  int32_t number = 0;
  if (ReadNumber(token, number)) return "a number is not taken here, only a name";
  // ExplainParameter recognizes an unknown name by the end of this text, so the wording must
  // change in both places or no near name is proposed.
  return Shown(token) + " is no such name and no user string";
}

std::string ExplainParameter(int code, const TErrorContext& context, const std::string& token,
                             const TUserStrings& userStrings) {
  // Command can be -1, and it selects the command's entry below.
  if (context.Command < 1 || context.Command > LastCommandNumber) return {};
  if (code == 10 || code == 15) return OutsideRange(context, token);
  const TCommandEntry entry = DescribeCommand(context.Command);
  const TParamEntry* param = ParamOf(entry, context.Slot);
  if (code == 21 || !param)
    return entry.Name + ": parameter " + std::to_string(context.Slot) + " takes no number here";
  const std::string what = WhatNameIs(token, userStrings);
  const bool unknown = what.ends_with("no such name and no user string");
  return entry.Name + ": " + Subject(param->Name) + param->Values + "; " + what +
         (unknown ? NearestName(param->Kind, token) : "");
}
