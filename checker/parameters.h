#pragma once
// Validation of one parameter: is the text acceptable for its slot, and what number does it
// stand for. The slot's kind decides whether a number is allowed, which identifier categories a
// name is looked up in, the error for an unknown name, and the range of the value.

#include <cstdint>
#include <span>
#include <string_view>

#include "checker/scanner.h"
#include "language/command_table.h"
#include "language/identifier_tables.h"

// Reads slot state.ParamIndex of state.CurrentCommand. True: the value (if the kind has one) is in
// ParamValues. False: refused; an unknown name has been reported with the kind's code, a value out
// of range has not (the caller reports "Illegal parameter").
bool CheckParameter(TCheckerState& state, std::string_view token, const TUserStringIndex& userStrings);

// The identifier categories a name in a slot of this kind is looked up in, in order.
std::span<const IdentCategory> KindCategories(ParamKind kind);

// A whole number: an optional "+" or "-" and decimal digits within 32 signed bits, or "$" and
// hexadecimal digits that fit in 32 bits, taken as signed.
bool ReadNumber(std::string_view text, int32_t& value);
