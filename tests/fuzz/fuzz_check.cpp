// Any bytes, cut at the first NUL into the source and the user-string editor, must end in a
// documented outcome: a clean pass, or one message whose selection lies inside its editor's text,
// with an explanation and a faulty text's start inside that selection's editor.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "checker/check.h"
#include "checker/error_explanation.h"

namespace {

// The editor's length in selection offsets: its lines joined by two-character breaks.
int EditorLength(const TLines& lines) {
  size_t length = 0;
  for (const std::string& line : lines) length += line.size() + 2;
  return lines.empty() ? 0 : static_cast<int>(length - 2);
}

void ExpectDocumented(const TCheckOutcome& outcome, const TLines& memo1, const TLines& memo2,
                      int commandCount) {
  const bool failed = outcome.ErrorEditor != TCheckEditor::None;
  if (outcome.Checked == failed) std::abort();
  if (outcome.UserStringsFailed != (outcome.ErrorEditor == TCheckEditor::Memo2)) std::abort();
  if (!outcome.UserStringsFailed && static_cast<int>(outcome.CodeLines.size()) != commandCount) std::abort();
  if (!failed) return;
  const int length = EditorLength(outcome.ErrorEditor == TCheckEditor::Memo2 ? memo2 : memo1);
  if (outcome.Message.empty() || outcome.ErrorCode < -1 || outcome.ErrorCode > 45) std::abort();
  if (outcome.SelStart < 0 || outcome.SelLength < 0) std::abort();
  if (outcome.SelStart + outcome.SelLength > length) std::abort();
  const TLines& lines = outcome.ErrorEditor == TCheckEditor::Memo2 ? memo2 : memo1;
  const int faulty = FaultyTextStart(outcome, lines);
  if (faulty < 0 || faulty > length) std::abort();
}

void CheckOnce(TCheckerSession& session, const std::string& memo1Text, const std::string& memo2Text) {
  const TLines memo1 = SplitLines(memo1Text);
  const TLines memo2 = SplitLines(memo2Text);
  const int before = session.Program.CommandCount;
  TCheckOutcome outcome = RunCheck(session, memo1, memo2);
  if (outcome.UserStringsFailed && session.Program.CommandCount != before) std::abort();
  ExpectDocumented(outcome, memo1, memo2, session.Program.CommandCount);
  const std::string explanation = ExplainError(outcome, memo1, memo2, session.UserStrings);
  if (explanation.empty() != (outcome.ErrorEditor == TCheckEditor::None)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string memo1 = input.substr(0, cut);
  const std::string memo2 = cut == std::string::npos ? "" : input.substr(cut + 1);
  TCheckerSession session;
  CheckOnce(session, memo1, memo2);
  CheckOnce(session, memo1, "");     // the definitions of the last read stay in force
  CheckOnce(session, input, memo1);  // NUL bytes inside the source, the source as definitions
  return 0;
}
