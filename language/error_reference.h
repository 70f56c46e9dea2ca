#pragma once
// What causes each numbered error of the check, with a two-line program that causes it, for the
// reference's error section; and what the check lets through that the brick does not take.

#include <array>
#include <string_view>

#include "language/error_messages.h"

struct TErrorReference {
  int Code;
  std::string_view Cause;    // what makes the check stop with this error
  std::string_view Example;  // two lines of RCX Code, "\n" between, that give exactly this error;
                             // empty for an error no short program gives
};

extern const std::array<TErrorReference, ErrorCodeCount> ErrorReferences;

// Facts of what the check accepts, each said once in the reference.
extern const std::array<std::string_view, 11> CheckFacts;
