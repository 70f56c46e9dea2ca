#pragma once
// What each command of RCX Code does on the brick, one row per command number, for the language
// reference (docs/rcx-code.md, the window's reference, the man page). Names, parameter kinds, places
// and source ranges are not repeated here: the reference reads them from the command table.

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "language/command_table.h"
#include "language/identifier_tables.h"

constexpr IdentCategory icNone = static_cast<IdentCategory>(0);
constexpr int ParamKindCount = 17;
constexpr int32_t NoLowerBound = std::numeric_limits<int32_t>::min();

// Inclusive bounds; a Max below Min means none.
struct TValueBounds {
  int32_t Min = 0;
  int32_t Max = -1;
};

struct TCommandReference {
  int32_t Number;
  IdentCategory NumberNames;  // names of its own pkNumber slot (one not after a source); icNone: numbers only
  TValueBounds Bounds;        // of its pkTime or pkSize slots, which differ by command
  std::string_view Does;      // what the brick does; empty for a reserved number
  std::string_view Example;   // two lines of RCX Code, "\n" between
};

extern const std::array<TCommandReference, LastCommandNumber> CommandReferences;

// What a parameter of each kind is called and holds, and the bounds the check applies to it.
struct TKindReference {
  ParamKind Kind;
  std::string_view Name;
  TValueBounds Bounds;  // none: by command (pkTime, pkSize), by source (pkNumber) or no number at all
  std::string_view Holds;
};

extern const std::array<TKindReference, ParamKindCount> KindReferences;

// A heading and a sentence for each identifier category.
struct TCategoryReference {
  IdentCategory Category;
  std::string_view Title;
  std::string_view Meaning;
};

extern const std::array<TCategoryReference, IdentCategoryCount> CategoryReferences;

// What the value of each source type is, by source number.
extern const std::array<std::string_view, SourceTypeCount> SourceMeanings;

// The row of a kind, of a category (both 1-based), of a command number (reserved rows outside 1..60).
const TKindReference& KindReference(ParamKind kind);
const TCategoryReference& CategoryReference(IdentCategory category);
const TCommandReference& CommandReference(int number);
