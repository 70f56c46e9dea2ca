#pragma once
// Built-in symbolic names of RCX Code in thirteen categories, and the user-defined strings
// that every lookup falls back on.

#include <string>
#include <vector>

// One `#define(name,value)` of the user-string editor; Value is always plain decimal.
struct TUserString {
  std::string Name;
  std::string Value;
};

using TUserStrings = std::vector<TUserString>;
