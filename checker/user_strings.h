#pragma once
// The user-defined strings: `#define(name,value)` definitions in the second editor, each giving a
// whole number a name that any parameter may then use. Names that would hide a built-in
// identifier or repeat an earlier definition are refused.

#include <string_view>

#include "checker/check.h"
#include "checker/scanner.h"
#include "language/identifier_tables.h"

inline constexpr std::string_view StringExistsMessage = "String exists";
inline constexpr std::string_view StringDefinitionMessage = "Error in string definition";

// True when the name equals an entry of any identifier category or an earlier user-defined name.
bool IsReservedName(std::string_view name, const TUserStringIndex& earlier);

// Rebuilds userStrings from the editor's lines with a fresh state. False: one of the two messages
// and the faulty text's selection are in state.Error; the definitions before the error remain.
bool ReadUserStrings(TCheckerState& state, const TLines& lines, TUserStrings& userStrings);
