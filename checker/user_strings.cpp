#include "checker/user_strings.h"

#include "checker/parameters.h"

namespace {

struct TDefinitionReader {
  TCheckerState& State;
  TUserStrings& UserStrings;
  TUserStringIndex Earlier;  // the names read so far
  std::string PendingName;   // the name of the definition being read

  bool Fail(std::string_view message) {
    ReportMessage(State.Error, message, State.TokenStart, State.SourcePosition);
    State.CurrentToken.clear();
    return false;
  }

  bool Open() {
    if (State.AwaitingCommand || State.AwaitingParameter) return Fail(StringDefinitionMessage);
    StripBlanks(State.CurrentToken);
    if (!IsSameName(State.CurrentToken, "#define")) return Fail(StringDefinitionMessage);
    State.ParamIndex = 1;
    if (++State.OpenCount > 1) return Fail(StringDefinitionMessage);
    State.AwaitingParameter = true;
    State.CurrentToken.clear();
    return true;
  }

  bool Close() {
    if (State.AwaitingCommand || State.AwaitingParameter || State.OpenCount == 0 || State.ParamIndex != 2)
      return Fail(StringDefinitionMessage);
    State.AwaitingCommand = true;
    State.AwaitingParameter = false;
    if (++State.CloseCount > 1) return Fail(StringDefinitionMessage);
    StripBlanks(State.CurrentToken);
    int32_t value = 0;
    if (!ReadNumber(State.CurrentToken, value)) return Fail(StringDefinitionMessage);
    State.CurrentToken.clear();
    if (UserStrings.size() >= MaxUserStrings) return Fail(StringDefinitionMessage);
    UserStrings.push_back({PendingName, std::to_string(value)});
    Earlier.emplace(FoldedName(PendingName), value);
    return true;
  }

  bool Comma() {
    if (State.AwaitingCommand || State.AwaitingParameter || State.OpenCount < 1)
      return Fail(StringDefinitionMessage);
    State.AwaitingParameter = true;
    StripBlanks(State.CurrentToken);
    if (State.CurrentToken.empty()) return Fail(StringDefinitionMessage);
    if (IsReservedName(State.CurrentToken, Earlier)) return Fail(StringExistsMessage);
    PendingName = State.CurrentToken;
    State.CurrentToken.clear();
    ++State.ParamIndex;
    return true;
  }

  void Ordinary(std::string_view run) {
    if (State.AwaitingCommand || State.AwaitingParameter) {
      State.TokenStart = State.SourcePosition;
      State.AwaitingCommand = State.AwaitingParameter = false;
    }
    State.CurrentToken += run;
  }

  // One of "(", ")", "," and "}"; ordinary characters arrive as runs.
  bool Separator(char c) {
    if (c == '(' && !Open()) return false;
    if (c == ')' && !Close()) return false;
    if (State.AwaitingCommand) {
      if (State.CloseCount != State.OpenCount) return Fail(StringDefinitionMessage);
      State.OpenCount = State.CloseCount = 0;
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
