#pragma once
// The whole "Chec&k" as a pure function: it reads the lines of both editors and the state that
// lives between checks, and returns everything the window must show. It paints nothing.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "checker/command_record.h"
#include "language/identifier_tables.h"

// Text is held as lines of single-byte Windows-1252 characters, without line breaks.
// A text that ends in a line break has no extra empty last line; an empty text has no lines.
using TLines = std::vector<std::string>;

// What lives from one check to the next.
struct TCheckerSession {
  TUserStrings UserStrings;  // kept while the user-string editor has no lines
  TCommandList Program;      // left alone when the user-string read fails
};

enum class TCheckEditor { None, Memo1, Memo2 };

// Where the scan stood when it found the first error, for the explanation under the window.
struct TErrorContext {
  int Command = -1;  // the statement's command, -1 for a name that is no command
  int Slot = 0;      // the parameter slot being read
  std::array<int32_t, 5> Values{-1, -1, -1, -1, -1};  // the statement's values read so far
  int OpenCount = 0;       // "(" seen in the statement
  bool InComment = false;  // the text ended inside a comment
  int Opener = -1;          // a block error's Loop, While or If: its command, -1 for none
  int OpenerStart = 0;      // and the position (0-based) of its statement
};

struct TCheckOutcome {
  bool UserStringsFailed = false;  // the read of Memo2 failed: code list and "Checked" stay as they were
  bool Checked = false;            // "Checked" goes on
  std::vector<std::string> CodeLines;  // the lines of ListBox1 (the list is cleared first unless UserStringsFailed)
  TCheckEditor Focus = TCheckEditor::Memo1;  // the editor that holds the focus afterwards

  // The first error, if any.
  TCheckEditor ErrorEditor = TCheckEditor::None;  // None: no error
  int ErrorCode = -1;       // 0..45; -1 for the user-string reader's own messages
  std::string Message;      // exactly as the box shows it: "Error 3 Unknown command", "String exists"
  int SelStart = 0;         // 0-based, each line break counting two characters
  int SelLength = 0;
  TErrorContext Context;  // a Memo1 error's scan state
};

TCheckOutcome RunCheck(TCheckerSession& session, const TLines& memo1, const TLines& memo2);

// Cuts an editor's text (line breaks "\r\n", "\n" or "\r") into lines as the check reads them.
TLines SplitLines(const std::string& text);
