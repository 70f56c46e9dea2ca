#include "checker/scanner.h"

#include <charconv>

#include "checker/parameters.h"
#include "language/command_table.h"

namespace {

// Commands whose single pkFree slot lets their parentheses stay empty.
constexpr int FirstBareCommand = 52;  // Endloop
constexpr int LastBareCommand = 60;   // StopAllTasks

void Ordinary(TCheckerState& s, std::string_view run) {
  if (s.AwaitingCommand) {
    s.CommandStart = s.TokenStart = s.SourcePosition;
    s.AwaitingCommand = false;
  }
  if (s.AwaitingParameter) {
    s.TokenStart = s.SourcePosition;
    s.AwaitingParameter = false;
  }
  s.CurrentToken += run;
}

bool OpenParenthesis(TCheckerState& s) {
  if (s.AwaitingCommand) return ReportAtToken(s, 1);
  if (s.AwaitingParameter) return ReportAtToken(s, 2);
  StripBlanks(s.CurrentToken);
  s.CurrentCommand = FindCommand(s.CurrentToken);
  if (s.CurrentCommand < 0) return ReportAtToken(s, 3);
  s.ExpectedParamCount = CommandRow(s.CurrentCommand).ParamCount;
  s.ParamIndex = 1;
  if (++s.OpenCount > 1) return ReportAtToken(s, 4);
  s.AwaitingParameter = true;
  s.CurrentToken.clear();
  return true;
}

void StoreRecord(TCheckerState& s, TScanTarget& t) {
  TCommandRecord& record = t.Program.CommandList[t.Program.CommandCount++];
  record.Command = s.CurrentCommand;
  record.Params = s.ParamValues;
  record.StartPos = s.CommandStart;
  record.EndPos = s.CommandEnd;
  t.CodeLines.push_back(CodeLine(record));
  s.ParamValues.fill(-1);
}

bool CloseParenthesis(TCheckerState& s, TScanTarget& t) {
  if (s.AwaitingCommand) return ReportAtToken(s, 5);
  if (s.OpenCount == 0) return ReportAtToken(s, 11);
  if (s.AwaitingParameter) {
    if (s.CurrentCommand < FirstBareCommand || s.CurrentCommand > LastBareCommand)
      return ReportAtToken(s, 6);
    s.AwaitingParameter = false;
    s.CurrentToken = "x";
  }
  if (s.ParamIndex > s.ExpectedParamCount) return ReportAtToken(s, 7);
  if (s.ParamIndex < s.ExpectedParamCount) return ReportAtToken(s, 8);
  s.AwaitingCommand = true;
  s.AwaitingParameter = false;
  ++s.CloseCount;
  StripBlanks(s.CurrentToken);
  if (!CheckParameter(s, s.CurrentToken, t.UserStrings)) return ReportAtToken(s, 10);
  s.CurrentToken.clear();
  s.CommandEnd = s.SourcePosition;
  if (t.Program.CommandCount >= MaxCommandRecords) return ReportAtToken(s, 16);
  StoreRecord(s, t);
  return true;
}

bool Comma(TCheckerState& s, TScanTarget& t) {
  if (s.AwaitingCommand) return ReportAtToken(s, 12);
  if (s.AwaitingParameter) return ReportAtToken(s, 13);
  if (s.OpenCount < 1) return ReportAtToken(s, 14);
  if (s.ParamIndex > MaxParamSlots) return ReportAtToken(s, 7);
  s.AwaitingParameter = true;
  StripBlanks(s.CurrentToken);
  if (!CheckParameter(s, s.CurrentToken, t.UserStrings)) return ReportAtToken(s, 15);
  s.CurrentToken.clear();
  ++s.ParamIndex;
  return true;
}

// One of "(", ")", "," and "}"; ordinary characters arrive as runs.
bool ScanSeparator(TCheckerState& s, char c, TScanTarget& t) {
  if (c == '(' && !OpenParenthesis(s)) return false;
  if (c == ')' && !CloseParenthesis(s, t)) return false;
  if (s.AwaitingCommand) s.OpenCount = s.CloseCount = 0;
  return c == ',' ? Comma(s, t) : true;
}

}  // namespace

bool StripBlanks(std::string& token) {
  size_t first = token.find_first_not_of(' ');
  if (first == std::string::npos) {
    token.clear();
    return true;
  }
  size_t end = token.find(' ', first);
  if (end != std::string::npos) token.erase(end);
  if (first > 0) token.erase(0, first);
  return true;
}

std::string CodeLine(const TCommandRecord& record) {
  std::string line;
  char number[16];
  auto append = [&](int32_t value) {
    line.append(number, std::to_chars(number, number + sizeof number, value).ptr);
    line += ' ';
  };
  append(record.Command);
  for (int32_t value : record.Params) append(value);
  return line;
}

bool ReportAtToken(TCheckerState& state, int code) {
  ReportError(state.Error, code, state.TokenStart, state.SourcePosition);
  state.CurrentToken.clear();
  return false;
}

bool ScanSource(TCheckerState& state, const TLines& lines, TScanTarget target) {
  target.Program.CommandCount = 0;
  if (lines.empty()) {
    ReportError(state.Error, 0, 1, 1);  // nothing to point at: an empty selection
    return false;
  }
  state.CurrentToken.reserve(64);
  bool scanned = WalkCharacters(
      state, lines, [&](std::string_view run) { Ordinary(state, run); },
      [&](char c) { return ScanSeparator(state, c, target); });
  if (!scanned) return false;
  if (!state.AwaitingCommand || state.InComment) return ReportAtToken(state, 17);
  return true;
}
