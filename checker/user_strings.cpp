#include "checker/user_strings.h"

#include "checker/parameters.h"

namespace {

struct TDefinitionReader {
  TCheckerState& S;
  TUserStrings& UserStrings;
  std::string PendingName;  // the name of the definition being read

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
    return true;
  }

  bool Comma() {
    if (S.AwaitingCommand || S.AwaitingParameter || S.OpenCount < 1)
      return Fail(StringDefinitionMessage);
    S.AwaitingParameter = true;
    StripBlanks(S.CurrentToken);
    if (S.CurrentToken.empty()) return Fail(StringDefinitionMessage);
    if (IsReservedName(S.CurrentToken, UserStrings)) return Fail(StringExistsMessage);
    PendingName = S.CurrentToken;
    S.CurrentToken.clear();
    ++S.ParamIndex;
    return true;
  }

  void Ordinary(char c) {
    if (S.AwaitingCommand || S.AwaitingParameter) {
      S.TokenStart = S.SourcePosition;
      S.AwaitingCommand = S.AwaitingParameter = false;
    }
    S.CurrentToken += c;
  }

  bool Step(char c) {
    if (c == '(' && !Open()) return false;
    if (c == ')' && !Close()) return false;
    if (c != '(' && c != ')' && c != ',' && c != '}') Ordinary(c);
    if (S.AwaitingCommand) {
      if (S.CloseCount != S.OpenCount) return Fail(StringDefinitionMessage);
      S.OpenCount = S.CloseCount = 0;
    }
    return c == ',' ? Comma() : true;
  }
};

}  // namespace

bool IsReservedName(std::string_view name, const TUserStrings& userStrings) {
  for (int category = icSources; category <= icOutputs; ++category)
    if (FindBuiltInIdentifier(name, static_cast<IdentCategory>(category)) >= 0) return true;
  for (const TUserString& entry : userStrings)
    if (IsSameName(entry.Name, name)) return true;
  return false;
}

bool ReadUserStrings(TCheckerState& state, const TLines& lines, TUserStrings& userStrings) {
  userStrings.clear();
  TDefinitionReader reader{state, userStrings, {}};
  if (!WalkCharacters(state, lines, [&](char c) { return reader.Step(c); })) return false;
  bool complete = state.AwaitingCommand && !state.AwaitingParameter && !state.InComment &&
                  state.OpenCount == state.CloseCount;
  return complete || reader.Fail(StringDefinitionMessage);
}
