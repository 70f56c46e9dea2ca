#pragma once
// The explanation of an error in the user-string editor: which part of `#define(name,value)` is
// wrong, read from the text the reader selected and the character at which it stopped.

#include <string>

#include "checker/check.h"

// The outcome's error is one of the user-string reader's two messages.
std::string ExplainDefinition(const TCheckOutcome& outcome, const TLines& memo2);
