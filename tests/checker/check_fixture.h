#pragma once
// Helpers shared by the checker tests: editor texts as the window hands them over, and the
// selected text of an outcome, so a failing case shows what it selected.

#include <string>
#include <vector>

#include "checker/check.h"

// The editor text's lines, line breaks written as "\r\n".
inline TLines Lines(const std::string& text) { return SplitLines(text); }

// The text an outcome selects in `text` (0-based, a line break counting two).
inline std::string Selected(const std::string& text, int start, int length) {
  if (start < 0 || length < 0 || static_cast<size_t>(start) > text.size()) return "<out of range>";
  return text.substr(start, length);
}

// Checks a source text with the given user strings in a fresh session.
inline TCheckOutcome Check(const std::string& memo1, const std::string& memo2 = "") {
  TCheckerSession session;
  return RunCheck(session, Lines(memo1), Lines(memo2));
}

// Lines joined by "\r\n", as the editor holds them.
inline std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  bool first = true;
  for (const std::string& line : lines) {
    if (!first) text += "\r\n";
    text += line;
    first = false;
  }
  return text;
}
