/*
 * Turns the first error of a check into one line of text and finds where the faulty text begins.
 * ExplainError hands an error of the user-string editor to ExplainDefinition; for the program
 * editor it cuts out the selected text without its comments and chooses by code number between
 * block, parameter and statement form. The scan context supplies the command, slot and opener that
 * the messages name. The search for a near name, LikelyName, also serves the parameter
 * explanations. Positions are looked up in the lines passed in, so these must be the lines that
 * were checked.
 */
#include "checker/error_explanation.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "checker/definition_explanation.h"
#include "checker/parameter_explanation.h"
#include "checker/scanner.h"
#include "language/command_table.h"
#include "language/reference_text.h"

namespace {

// The selected stretch as the check read it: line breaks are no characters, comments are skipped.
std::string SelectedText(const TLines& lines, int selStart, int selLength) {
  std::string text;
  bool comment = false;
  int base = 0;
  for (const std::string& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      // Line breaks add two to base but are never visited, so a name split over two lines comes
      // out joined.
      const int at = base + static_cast<int>(i);
      if (at < selStart || at >= selStart + selLength) continue;
      if (line[i] == '{' || line[i] == '}') comment = line[i] == '{';
      else if (!comment) text += line[i];
    }
    base += static_cast<int>(line.size()) + 2;
  }
  return text;
}

std::string Token(const std::string& selected) {
  std::string token = selected;
  StripBlanks(token);
  return token;
}

std::string Name(int command) { return std::string(CommandRow(command).Name); }

// The range test comes first because Name looks the number up in the table. Numbers whose row has
// no name are refused too, so callers may pass -1 or a gap.
bool Known(int command) { return command >= 1 && command <= LastCommandNumber && !Name(command).empty(); }

std::string Signature(int command) { return DescribeCommand(command).Signature; }

std::string Folded(std::string_view text) { return FoldedName(text); }

// Counts the insertions, deletions and replacements of single letters that turn one text into the
// other, keeping one row of the table. After round i, row[j] is the distance between the first i
// letters of a and the first j of b; diagonal saves the previous round's value at j - 1 before it
// is lost. "SETPWR" and "SETPOWER" are 2 apart.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Each letter of name uses up at most one letter of shorter, in order. "SETPWR" is used up by
// "SETPOWER", but not by "SETFWD", where its P is never met.
bool LeavesLettersOut(const std::string& shorter, const std::string& name) {
  size_t at = 0;
  for (char c : name)
    if (at < shorter.size() && shorter[at] == c) ++at;
  return at == shorter.size();
}

// "beep" for beep_sound, "CONST" for CON: one name begins the other, and is long enough to mean it.
bool Abbreviates(const std::string& a, const std::string& b) {
  // "beep" is 6 edits away from beep_sound, far over the limit in LikelyName, so a shared
  // beginning has to be accepted separately.
  const std::string& shorter = a.size() < b.size() ? a : b;
  const std::string& longer = a.size() < b.size() ? b : a;
  return shorter.size() >= 3 && longer.compare(0, shorter.size(), shorter) == 0;
}

// "Task_10" against Task_1: the same name with another number, which the list does not hold.
bool OtherNumberOnly(const std::string& a, const std::string& b) {
  // For a text of digits alone, find_last_not_of gives npos, and npos + 1 wraps to 0: the stem is
  // empty.
  const auto stem = [](const std::string& text) { return text.substr(0, text.find_last_not_of("0123456789") + 1); };
  // back() needs a text that is not empty, and isdigit needs the cast because characters above 127
  // can be negative as char.
  const bool numbered = !a.empty() && !b.empty() && std::isdigit(static_cast<unsigned char>(a.back())) &&
                        std::isdigit(static_cast<unsigned char>(b.back()));
  return numbered && stem(a) == stem(b);
}

// Text after a statement's ")" belongs to the next name: "abcOff" is abc run into Off.
std::string RunIntoCommand(const std::string& token) {
  // The shortest cut is tried first, so the longest command name that ends the token wins.
  for (size_t i = 1; i < token.size(); ++i) {
    const int command = FindCommand(std::string_view(token).substr(i));
    if (command < 0) continue;
    return Shown(token) + ": no such command; the text " + Shown(token.substr(0, i)) + " before " +
           Name(command) + " runs into its name";
  }
  return {};
}

// The order decides which cause is named. A command one edit away goes before a command found at
// the token's end, and that goes before a more distant likeness.
std::string UnknownCommand(const std::string& token) {
  if (token.find('\t') != std::string::npos)
    return "a tab is not a blank in RCX Code: " + Shown(token) + " is read as the command's name; indent with blanks";
  if (Folded(token) == "CLEARPBMESSAGE")
    return "ClearPBMessage: no such command, though the command list offers it";
  const std::string likely = LikelyCommand(token);
  if (!likely.empty() && EditDistance(Folded(token), Folded(likely)) <= 1)
    return Shown(token) + ": no such command; " + likely + "?";
  if (std::string runInto = RunIntoCommand(token); !runInto.empty()) return runInto;
  if (!likely.empty()) return Shown(token) + ": no such command; " + likely + "?";
  return Shown(token) + ": no such command";
}

// An open comment is tested first, since it swallows whatever follows it. An open "(" is reported
// only with a known command, whose name the text needs; otherwise the token decides.
std::string EndOfText(const TErrorContext& context, const std::string& selected) {
  const std::string token = Token(selected);
  if (context.InComment) return "a comment opened with { is never closed: end it with }";
  if (context.OpenCount > 0 && Known(context.Command))
    return Name(context.Command) + ": the statement is never closed with )";
  if (token.empty())
    return "a blank after the last statement begins a statement that never ends: remove the blanks after the last )";
  if (token.find('\t') != std::string::npos)
    return "a tab is not a blank in RCX Code: a tab after the last statement begins a statement that never ends";
  return Shown(token) + " after the last statement is no statement: a command needs its ( and )";
}

std::string NeedsParameters(const std::string& what, int command) {
  return Name(command) + ": " + what + "; it takes " + Signature(command);
}

// Codes 0 to 17: the statement's form.
std::string ExplainForm(int code, const TErrorContext& context, const std::string& selected) {
  const std::string token = Token(selected);
  const bool known = Known(context.Command);
  // Codes 6, 7, 8 and 13 give an empty text without a known command, while 2 and 4 only drop its
  // name from the front. A code without a case, such as 9, gives an empty text too.
  switch (code) {
    case 0: return "the program editor is empty: write at least one statement, such as On(Motor_a)";
    case 1: return "a ( stands where a command name should: write the name before it";
    case 2: return (known ? Name(context.Command) + ": " : "") + "a ( stands where a parameter should";
    case 3: return UnknownCommand(token);
    case 4:
      return (known ? Name(context.Command) + ": " : "") +
             "a second ( before the ); one statement cannot stand inside another";
    case 5: return "a ) stands where a command name should: no statement is open";
    case 6: return known ? NeedsParameters("a parameter is missing before the )", context.Command) : "";
    case 7: return known ? NeedsParameters("too many parameters", context.Command) : "";
    case 8: return known ? NeedsParameters("not enough parameters", context.Command) : "";
    case 11: return Shown(token) + ": a ) without its (; write the ( after the command's name";
    case 12: return "a , stands where a command name should";
    case 13: return known ? NeedsParameters("a parameter is missing before this ,", context.Command) : "";
    case 14: return Shown(token) + ": a , after a name without (; write the ( after the command's name";
    case 16: return "a program holds at most 1500 statements";
    case 17: return EndOfText(context, selected);
    default: return {};
  }
}

// The command of a whole statement that a block error selects.
int StatementCommand(const std::string& statement) {
  // Without a "(" find gives npos, and substr keeps the whole text.
  std::string name = statement.substr(0, statement.find('('));
  StripBlanks(name);
  return FindCommand(name);
}

std::string CloserOf(int opener) {
  switch (opener) {
    case cmdLoop: return "Endloop()";
    case cmdWhile: return "Endwhile()";
    case cmdIf: return "Endif()";
    // Else arrives here when its opener is not known; it too is closed by Endif().
    default: return "Endif()";
  }
}

// The line of a position, as the editor counts lines, from 1.
int LineOf(int position, const TLines& lines) {
  int line = 1, base = 0;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    base += static_cast<int>(lines[i].size()) + 2;
    if (base > position) break;
    ++line;
  }
  return line;
}

// "the Loop of line 2".
std::string OpenerOf(const TErrorContext& context, const TLines& lines) {
  return "the " + Name(context.Opener) + " of line " + std::to_string(LineOf(context.OpenerStart, lines));
}

// "the task begun on line 1", or "a task" when the check did not say which.
std::string OpenTask(const TErrorContext& context, const TLines& lines, bool sub) {
  const std::string kind = sub ? "sub" : "task";
  // NoteOpenTask can fall back on the error's own statement, so the opener may be some other
  // command, whose line says nothing about a task.
  if (context.Opener != cmdBeginOfTask && context.Opener != cmdBeginOfSub) return "a " + kind;
  return "the " + kind + " begun on line " + std::to_string(LineOf(context.OpenerStart, lines));
}

std::string TaskError(int code, int command, const TErrorContext& context, const TLines& lines) {
  // Code 40 is about an open sub and 42 about an open task; 38 and 39 arise in either, so there
  // the opener decides.
  const bool sub = code == 40 || ((code == 38 || code == 39) && context.Opener == cmdBeginOfSub);
  const std::string open = OpenTask(context, lines, sub), closer = sub ? "EndofSub()" : "Endoftask()";
  if (code == 38 || code == 39) return Name(command) + ": " + open + " is not ended; end it with " + closer + " first";
  // Codes 40 and 42 cover two cases each: the wrong closer, told by the selected command, and a
  // program that ends with the task or sub open.
  if (command == cmdEndoftask && code == 40)
    return "Endoftask ends a task, but " + open + " is open: end it with " + closer;
  if (command == cmdEndofSub && code == 42)
    return "EndofSub ends a sub, but " + open + " is open: end it with " + closer;
  return "the program ends inside " + open + ": end it with " + closer;
}

std::string NotClosing(const std::string& name, const TErrorContext& context, const TLines& lines) {
  if (!Known(context.Opener))
    return name + " does not close the block open before it: Endloop closes Loop, Endwhile While, Endif If";
  if (name == "Else")
    return "Else: " + OpenerOf(context, lines) + " has an Else already; close it with " + CloserOf(context.Opener);
  return name + " does not close " + OpenerOf(context, lines) + ", which " + CloserOf(context.Opener) + " closes";
}

std::string ExplainBlock(int code, int command, const TErrorContext& context, const TLines& lines) {
  if (!Known(command)) return {};
  const std::string name = Name(command);
  switch (code) {
    case 35:
      // The selected statement is the Else, but the open block began at its opener, so the text
      // gives that line.
      if (command == cmdElse && Known(context.Opener))
        return "Else: " + OpenerOf(context, lines) + " is never closed: add Endif()";
      return name + " is never closed: add " + CloserOf(command);
    case 36: return name + " has no Loop, While or If open before it";
    case 37: return NotClosing(name, context, lines);
    case 38:
    case 39:
    case 40:
    case 42: return TaskError(code, command, context, lines);
    case 41: return "Endoftask without a BeginOfTask before it";
    case 43: return "EndofSub without a BeginOfSub before it";
    case 44: return name + " cannot stand inside a task or sub; its place: " + DescribeCommand(command).Place;
    case 45: return name + " cannot stand outside tasks and subs; its place: " + DescribeCommand(command).Place;
    default: return {};
  }
}


}  // namespace

std::string LikelyName(std::string_view name, const std::vector<std::string_view>& names) {
  const std::string folded = Folded(name);
  // A third of the letters may differ, and at least one: 6 letters allow 2 edits, 4 allow 1.
  const size_t mostEdits = std::max<size_t>(1, folded.size() / 3);
  std::string best;
  size_t bestScore = SIZE_MAX;
  for (std::string_view known : names) {
    const std::string candidate = Folded(known);
    // Without this, Task_1 would be proposed for Task_10, which is one edit away.
    if (OtherNumberOnly(folded, candidate)) continue;
    const size_t edits = EditDistance(folded, candidate);
    // The second test refuses a likeness in which no letter need agree: every one-letter name is
    // one edit from every other. An empty name matches nothing for the same reason.
    const bool near = edits <= mostEdits && edits < folded.size();
    if (edits == 0 || !(near || Abbreviates(folded, candidate))) continue;
    // Twice the edits, one less where the name only leaves letters out: "SetPwr" is nearer to
    // SetPower than to SetFwd.
    const size_t score = 2 * edits - (LeavesLettersOut(folded, candidate) ? 1 : 0);
    // SetPower and SetFwd are both 2 edits from SetPwr, but score 3 and 4. The deduction of one
    // never outweighs an edit, and the strict comparison keeps the first of equal scores.
    if (score < bestScore) {
      bestScore = score;
      best = std::string(known);
    }
  }
  return best;
}

std::string LikelyCommand(std::string_view name) {
  std::vector<std::string_view> names;
  for (const TCommandRow& row : CommandTable)
    if (!row.Name.empty()) names.push_back(row.Name);
  return LikelyName(name, names);
}

int FaultyTextStart(const TLines& lines, int selStart, int selLength) {
  int base = 0;
  for (const std::string& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      const int at = base + static_cast<int>(i);
      if (at >= selStart + selLength) return selStart;
      // Only the blank is skipped; a tab counts as faulty text.
      if (at >= selStart && line[i] != ' ') return at;
    }
    base += static_cast<int>(line.size()) + 2;
  }
  return selStart;
}

// The "{" of the comment that the text ends in, as the scanner walks: "{" opens, "}" closes.
int OpenCommentStart(const TLines& lines) {
  int base = 0, opener = -1;
  bool comment = false;
  for (const std::string& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '}') comment = false;
      // A "{" inside an open comment changes nothing: for "{a{b" the opener stays at 0.
      if (line[i] != '{' || comment) continue;
      comment = true;
      opener = base + static_cast<int>(i);
    }
    base += static_cast<int>(line.size()) + 2;
  }
  return comment ? opener : -1;
}

int FaultyTextStart(const TCheckOutcome& outcome, const TLines& lines) {
  const int opener = OpenCommentStart(lines);
  // The user-string reader keeps no state to tell; its error at the text's end comes after the opener.
  const bool openComment = outcome.ErrorEditor == TCheckEditor::Memo1
                               ? outcome.ErrorCode == 17 && outcome.Context.InComment
                               : opener >= 0 && opener <= outcome.SelStart + outcome.SelLength;
  return openComment && opener >= 0 ? opener : FaultyTextStart(lines, outcome.SelStart, outcome.SelLength);
}

std::string ExplainError(const TCheckOutcome& outcome, const TLines& memo1, const TLines& memo2,
                         const TUserStrings& userStrings) {
  if (outcome.ErrorEditor == TCheckEditor::Memo2) return ExplainDefinition(outcome, memo2);
  if (outcome.ErrorEditor != TCheckEditor::Memo1) return {};
  const int code = outcome.ErrorCode;
  const std::string selected = SelectedText(memo1, outcome.SelStart, outcome.SelLength);
  // Codes from 35 on must be taken out first, as the next test would claim them too. That leaves
  // 10, 15 and 19 to 34 for the parameters and the others below 19 for the form.
  if (code >= 35) return ExplainBlock(code, StatementCommand(selected), outcome.Context, memo1);
  if (code == 10 || code == 15 || code >= 19)
    return ExplainParameter(code, outcome.Context, Token(selected), userStrings);
  return ExplainForm(code, outcome.Context, selected);
}
