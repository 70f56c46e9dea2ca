#include "checker/check.h"

#include <cstdint>
#include <limits>

#include "checker/blocks.h"
#include "checker/scanner.h"
#include "checker/user_strings.h"
#include "language/command_table.h"

namespace {

// Positions are 32-bit, as the records store them; a text beyond that is refused before the walk.
bool PositionsFit(const TLines& lines) {
  int64_t positions = 0;
  for (const std::string& line : lines) positions += static_cast<int64_t>(line.size()) + 2;
  return positions < std::numeric_limits<int32_t>::max();
}

void CopyError(const TErrorReport& error, TCheckEditor editor, TCheckOutcome& outcome) {
  outcome.ErrorEditor = editor;
  outcome.ErrorCode = error.Code;
  outcome.Message = error.Message;
  outcome.SelStart = error.SelStart;
  outcome.SelLength = error.SelLength;
}

// The read of the user-string editor; false when it failed and the outcome says so.
bool ReadMemo2(TCheckerSession& session, const TLines& memo2, TCheckOutcome& outcome) {
  if (memo2.empty()) return true;  // the definitions of the last read stay in force
  TCheckerState state;
  bool read = PositionsFit(memo2) ? ReadUserStrings(state, memo2, session.UserStrings)
                                  : (ReportMessage(state.Error, StringDefinitionMessage, 1, 1), false);
  if (read) return true;
  outcome.UserStringsFailed = true;
  outcome.Focus = TCheckEditor::Memo2;
  CopyError(state.Error, TCheckEditor::Memo2, outcome);
  return false;
}

void NoteOpener(const TCommandRecord& record, TCheckOutcome& outcome) {
  outcome.Context.Opener = record.Command;
  outcome.Context.OpenerStart = record.StartPos - 1;
}

// The task or sub still open at a task or sub error: the last one begun before the error's
// statement, or that statement itself when the program ends right after it begins one.
void NoteOpenTask(const TCommandList& program, TCheckOutcome& outcome) {
  int at = program.Records();
  while (at > 1 && program.CommandList[at - 1].StartPos - 1 != outcome.SelStart) --at;
  for (int i = at - 1; i >= 1; --i) {
    const int command = program.CommandList[i - 1].Command;
    if (command == cmdBeginOfTask || command == cmdBeginOfSub) return NoteOpener(program.CommandList[i - 1], outcome);
  }
  if (at >= 1) NoteOpener(program.CommandList[at - 1], outcome);
}

// What a block error was about: the opener the matching pass stopped at, or the open task or sub.
void NoteBlock(const TBlockState& blocks, const TCommandList& program, TCheckOutcome& outcome) {
  const int code = outcome.ErrorCode;
  if (code == 38 || code == 39 || code == 40 || code == 42) return NoteOpenTask(program, outcome);
  if (code != 35 && code != 37) return;
  if (blocks.OpenerIndex < 1 || blocks.OpenerIndex > blocks.BlockDepth) return;
  const int record = blocks.BlockStack[blocks.OpenerIndex - 1].Record;
  if (record >= 1 && record <= program.Records()) NoteOpener(program.CommandList[record - 1], outcome);
}

}  // namespace

TCheckOutcome RunCheck(TCheckerSession& session, const TLines& memo1, const TLines& memo2) {
  TCheckOutcome outcome;
  if (!ReadMemo2(session, memo2, outcome)) return outcome;

  TCheckerState state;
  const TUserStringIndex userStrings = IndexUserStrings(session.UserStrings);
  TScanTarget target{userStrings, session.Program, outcome.CodeLines};
  TBlockState blocks;
  if (!PositionsFit(memo1)) {
    session.Program.CommandCount = 0;
    ReportError(state.Error, 17, 1, 1);
  } else if (ScanSource(state, memo1, target)) {
    CheckBlocks(blocks, session.Program, state.Error);
  }
  outcome.Checked = !state.Error.ErrorShown;
  if (state.Error.ErrorShown) {
    CopyError(state.Error, TCheckEditor::Memo1, outcome);
    outcome.Context = {state.CurrentCommand, state.ParamIndex, state.ParamValues, state.OpenCount, state.InComment};
    NoteBlock(blocks, session.Program, outcome);
  }
  return outcome;
}

TLines SplitLines(const std::string& text) {
  TLines lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}
