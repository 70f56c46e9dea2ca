#pragma once
// Built-in symbolic names of RCX Code in thirteen categories, and the user-defined strings
// that every lookup falls back on. A built-in name stands for its position in its category.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One `#define(name,value)` of the user-string editor; Value is always plain decimal.
struct TUserString {
  std::string Name;
  std::string Value;
};

using TUserStrings = std::vector<TUserString>;

constexpr int MaxUserStrings = 201;

enum IdentCategory : int32_t {
  icSources = 1,
  icSlots = 2,
  icTasks = 3,
  icSounds = 4,
  icSensors = 5,
  icTimers = 6,
  icRanges = 7,
  icSensorTypes = 8,
  icSensorModes = 9,
  icForever = 10,
  icOperators = 11,
  icMotors = 12,
  icOutputs = 13,
};

constexpr int IdentCategoryCount = 13;

// The entries of a category in stored order (value = position); empty outside 1..13.
std::span<const std::string_view> IdentifierEntries(IdentCategory category);

// The longest text a category's field stores; 0 outside 1..13.
int IdentifierFieldLength(IdentCategory category);

// Whole-text equality in which only the ASCII letters compare without regard to case.
constexpr bool IsSameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x == y) continue;
    if ((x ^ y) != 0x20) return false;
    char upper = static_cast<char>(x & ~0x20);
    if (upper < 'A' || upper > 'Z') return false;
  }
  return true;
}

// Position of the token in the category; else the value of the first user-defined string of that
// name; else -1. Callers take every negative result as "not found".
int32_t FindIdentifier(std::string_view token, IdentCategory category, const TUserStrings& userStrings);

// Position of the token among the category's own entries only, or -1.
int32_t FindBuiltInIdentifier(std::string_view token, IdentCategory category);

// Value of the first user-defined string of that name, or -1.
int32_t FindUserString(std::string_view token, const TUserStrings& userStrings);

// True when the name equals an entry of any of the thirteen categories.
bool IsBuiltInName(std::string_view name);

// The name with its ASCII letters in upper case: names compare equal exactly when these do.
std::string FoldedName(std::string_view name);

// The user-defined strings by folded name, for lookups that do not grow with the table; the
// first definition of a name wins, a value text that is no number stands as -1.
using TUserStringIndex = std::unordered_map<std::string, int32_t>;

TUserStringIndex IndexUserStrings(const TUserStrings& userStrings);

// The same lookups through the index.
int32_t FindUserString(std::string_view token, const TUserStringIndex& index);
int32_t FindIdentifier(std::string_view token, IdentCategory category, const TUserStringIndex& index);
