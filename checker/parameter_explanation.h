#pragma once
// The explanation of a parameter the check refused: what the slot of that command takes, and what
// the text written there is (a number outside, a name of another list, a negative user string).

#include <string>

#include "checker/check.h"
#include "language/identifier_tables.h"

// Codes 10, 15 and 19 to 34. `token` is the parameter as the check read it.
std::string ExplainParameter(int code, const TErrorContext& context, const std::string& token,
                             const TUserStrings& userStrings);

// What a name that the slot does not take is: "<tab>On" spelt out with a tab, a name of another
// list, a negative user string, or no name at all.
std::string WhatNameIs(const std::string& token, const TUserStrings& userStrings);

// The token as the strip shows it: a tab written as "<tab>".
std::string Shown(const std::string& token);
