#include "checker/check.h"

// Placeholder until the scanner lands: every text reads as empty.
TCheckOutcome RunCheck(TCheckerSession&, const TLines&, const TLines&) {
  TCheckOutcome outcome;
  outcome.ErrorEditor = TCheckEditor::Memo1;
  outcome.ErrorCode = 0;
  outcome.Message = "Error 0 No Code";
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
