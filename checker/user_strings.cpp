#include "checker/user_strings.h"

#include "checker/parameters.h"

namespace {

struct TDefinitionReader {
  TCheckerState& S;
  TUserStrings& UserStrings;
  TUserStringIndex Earlier;  // the names read so far
  std::string PendingName;   // the name of the definition being read

  bool Fail(std::string_view message) {
    ReportMessage(S.Error, message, S.TokenStart, S.SourcePosition);
    S.CurrentToken.clear();
    return false;
  }

  bool Open() {
    if (S.AwaitingCommand || S.AwaitingParameter) return Fail(StringDefinitionMessage);
    StripBlanks(S.CurrentToken);
    if (!IsSameName(S.CurrentToken, "#define")) return Fail(StringDefinitionMessage);
    S.ParamIndex = 1;
    if (++S.OpenCount > 1) return Fail(StringDefinitionMessage);
    S.AwaitingParameter = true;
    S.CurrentToken.clear();
    return true;
  }

  bool Close() {
    if (S.AwaitingCommand || S.AwaitingParameter || S.OpenCount == 0 || S.ParamIndex != 2)
      return Fail(StringDefinitionMessage);
    S.AwaitingCommand = true;
    S.AwaitingParameter = false;
    if (++S.CloseCount > 1) return Fail(StringDefinitionMessage);
    StripBlanks(S.CurrentToken);
    int32_t value = 0;
    if (!ReadNumber(S.CurrentToken, value)) return Fail(StringDefinitionMessage);
    S.CurrentToken.clear();
    if (UserStrings.size() >= MaxUserStrings) return Fail(StringDefinitionMessage);
    UserStrings.push_back({PendingName, std::to_string(value)});
    Earlier.emplace(FoldedName(PendingName), value);
    return true;
  }

  bool Comma() {
    if (S.AwaitingCommand || S.AwaitingParameter || S.OpenCount < 1)
      return Fail(StringDefinitionMessage);
    S.AwaitingParameter = true;
    StripBlanks(S.CurrentToken);
    if (S.CurrentToken.empty()) return Fail(StringDefinitionMessage);
    if (IsReservedName(S.CurrentToken, Earlier)) return Fail(StringExistsMessage);
    PendingName = S.CurrentToken;
    S.CurrentToken.clear();
    ++S.ParamIndex;
    return true;
  }

  void Ordinary(std::string_view run) {
    if (S.AwaitingCommand || S.AwaitingParameter) {
      S.TokenStart = S.SourcePosition;
      S.AwaitingCommand = S.AwaitingParameter = false;
    }
    S.CurrentToken += run;
  }

  // One of "(", ")", "," and "}"; ordinary characters arrive as runs.
  bool Separator(char c) {
    if (c == '(' && !Open()) return false;
    if (c == ')' && !Close()) return false;
    if (S.AwaitingCommand) {
      if (S.CloseCount != S.OpenCount) return Fail(StringDefinitionMessage);
      S.OpenCount = S.CloseCount = 0;
    }
    return c == ',' ? Comma() : true;
  }
};

}  // namespace

bool IsReservedName(std::string_view name, const TUserStringIndex& earlier) {
  return IsBuiltInName(name) || earlier.contains(FoldedName(name));
}

bool ReadUserStrings(TCheckerState& state, const TLines& lines, TUserStrings& userStrings) {
  userStrings.clear();
  TDefinitionReader reader{state, userStrings, {}, {}};
  bool walked = WalkCharacters(
      state, lines, [&](std::string_view run) { reader.Ordinary(run); },
      [&](char c) { return reader.Separator(c); });
  if (!walked) return false;
  bool complete = state.AwaitingCommand && !state.AwaitingParameter && !state.InComment &&
                  state.OpenCount == state.CloseCount;
  return complete || reader.Fail(StringDefinitionMessage);
}
