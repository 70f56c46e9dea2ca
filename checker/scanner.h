#pragma once
// The source scanner: one pass over the lines of the source editor, character by character,
// cutting the text into statements `Name(p1,...)`, checking each name and parameter and storing
// one command record and one code-list line per statement.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checker/check.h"
#include "checker/command_record.h"
#include "language/error_messages.h"
#include "language/identifier_tables.h"

// Positions are source positions: the 1-based index of a character in the editor's text, each
// line break counting two characters.
struct TCheckerState {
  std::string CurrentToken;       // characters collected for the current name or parameter
  char CurrentChar = 0;           // the character being examined
  bool AwaitingCommand = true;    // the next ordinary character begins a command name
  bool AwaitingParameter = false; // the next ordinary character begins a parameter
  bool InComment = false;         // inside { }, kept across line ends
  int LineIndex = 0;              // 0-based line being scanned
  int CharIndex = 0;              // 1-based index of CurrentChar in its line
  int SourcePosition = -2;        // position of CurrentChar; -2 before the first line's break
  int TokenStart = 1;             // position of the current token's first character
  int ParamIndex = 1;             // 1-based slot of the parameter being read
  std::array<int32_t, 5> ParamValues{-1, -1, -1, -1, -1};  // ParamValues[0] is slot 1; -1 no value
  int CurrentCommand = -1;        // command of the current statement, -1 for an unknown name
  int ExpectedParamCount = 0;     // ParamCount of CurrentCommand
  int OpenCount = 0;              // "(" seen in the current statement
  int CloseCount = 0;             // ")" seen in the current statement
  int CommandStart = 0;           // position of the statement's first ordinary character
  int CommandEnd = 0;             // position of the statement's ")"
  TErrorReport Error;             // Error.ErrorShown: the first error of this check is recorded
};

// What one scan reads and fills besides the state.
struct TScanTarget {
  const TUserStringIndex& UserStrings;
  TCommandList& Program;
  std::vector<std::string>& CodeLines;
};

// Replaces the token by its first blank-delimited word (only code 32 is a blank); always true.
bool StripBlanks(std::string& token);

// The code-list line of a record: the command and the five parameters, each followed by a blank.
std::string CodeLine(const TCommandRecord& record);

// Scans the source from a fresh state. True when the text ends after a complete statement (or
// holds none); false once an error has been reported in state.Error.
bool ScanSource(TCheckerState& state, const TLines& lines, TScanTarget target);

// Reports error `code` with the current token selected, empties the token and returns false.
bool ReportAtToken(TCheckerState& state, int code);

// True for the characters that end an ordinary run: the separators "(", ")", ",", "}" and the
// comment opener "{".
constexpr bool EndsOrdinaryRun(char c) {
  return c == '(' || c == ')' || c == ',' || c == '{' || c == '}';
}

// The character walk shared with the user-string reader. Every line adds 2 to SourcePosition for
// the break before it, every character 1. Comments are skipped wherever they stand. A run of
// ordinary characters goes to `ordinary` in one piece, with SourcePosition at its first character;
// every separator goes to `separator` at its own position. The walk stops at the first false.
template <typename TOrdinary, typename TSeparator>
bool WalkCharacters(TCheckerState& state, const TLines& lines, TOrdinary&& ordinary,
                    TSeparator&& separator) {
  for (size_t line = 0; line < lines.size(); ++line) {
    state.LineIndex = static_cast<int>(line);
    state.SourcePosition += 2;
    const std::string& text = lines[line];
    size_t i = 0;
    while (i < text.size()) {
      if (state.InComment) {
        size_t close = text.find('}', i);
        size_t stop = close == std::string::npos ? text.size() : close;
        state.SourcePosition += static_cast<int>(stop - i);
        i = stop;
        if (i == text.size()) break;
      }
      const char c = text[i];
      state.CharIndex = static_cast<int>(i) + 1;
      state.CurrentChar = c;
      if (c == '{' || c == '}') state.InComment = c == '{';
      if (EndsOrdinaryRun(c)) {
        ++state.SourcePosition;
        ++i;
        if (c != '{' && !separator(c)) return false;
        continue;
      }
      size_t end = i + 1;
      while (end < text.size() && !EndsOrdinaryRun(text[end])) ++end;
      ++state.SourcePosition;
      ordinary(std::string_view(text).substr(i, end - i));
      state.SourcePosition += static_cast<int>(end - i - 1);
      state.CharIndex = static_cast<int>(end);
      state.CurrentChar = text[end - 1];
      i = end;
    }
  }
  return true;
}
