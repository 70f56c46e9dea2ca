// The reference written out: Markdown for docs/rcx-code.md and the window, roff for the man page.
// Both walk the same entries in the same order; only the markup differs.

#include <array>
#include <string_view>

#include "language/command_reference.h"
#include "language/error_reference.h"
#include "language/identifier_tables.h"
#include "language/reference_text.h"

namespace {

constexpr std::array<std::string_view, 4> Rules = {
    "A program is a list of statements, each a command name with its parameters in parentheses and "
    "separated by commas: SetFwd(Motor_a), SetVar(0,CON,100). A command without parameters keeps its "
    "parentheses, Endloop(); whatever stands between them is ignored. Statements may share a line. "
    "Text between { and } is a comment.",
    "A name or a parameter holds no blanks: what follows a blank inside it is ignored, so write "
    "Motor_a+Motor_c. Command names and the names below are read without regard to the case of their "
    "letters. A number is decimal, or hexadecimal after $ ($1F is 31). A user string, defined in the "
    "user-string editor as #define(name,value), stands for its value in every slot that takes names.",
    "The statements between BeginOfTask and Endoftask, or BeginOfSub and EndofSub, are compiled and "
    "downloaded to the brick as a task or a sub, which then runs on the brick without the computer. "
    "Every other statement is carried out at once, one after the other, when the program is sent. Each "
    "command says where it may stand; Project / Check refuses it elsewhere, and Send needs a passed check.",
    "The values below are those the check accepts; a value outside them stops the check with "
    "\"Illegal parameter\".",
};

std::string Str(std::string_view text) { return std::string(text); }

// The error texts are Windows-1252; the only byte above 127 among them, the acute accent, is the
// same in Latin-1, which maps straight onto Unicode.
std::string Utf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) out += c;
    else out += {static_cast<char>(0xC0 | byte >> 6), static_cast<char>(0x80 | (byte & 0x3F))};
  }
  return out;
}

// "Illegal parameter": the cause.
std::string ErrorLine(const TErrorReference& error) {
  return "\"" + Utf8(ErrorMessages[error.Code]) + "\": " + Str(error.Cause);
}

constexpr std::string_view ErrorsIntro =
    "Each error stops the check with its number and text, and selects the faulty text. The strip under "
    "the editors then says in plain words what is wrong, until the next edit or action; F1 opens this section "
    "at the error while it is shown.";

constexpr std::string_view FactsIntro =
    "What the check lets through is not always what the brick takes. Each case, and what Send then does:";

// ---- Markdown

std::string MarkdownError(const TErrorReference& error) {
  std::string text = "### Error " + std::to_string(error.Code) + "\n\n" + ErrorLine(error) + "\n\n";
  if (error.Example.empty()) return text;
  return text + "Example:\n\n```\n" + Str(error.Example) + "\n```\n\n";
}

std::string MarkdownCell(const std::string& text) {
  std::string cell;
  for (char c : text) cell += c == '|' ? std::string("\\|") : std::string(1, c);
  return cell;
}

std::string MarkdownCommand(const TCommandEntry& entry) {
  std::string text = "### " + entry.Name + "\n\n`" + entry.Signature + "`\n\n" + entry.Does + "\n\n";
  text += "Where: " + entry.Place + ".\n\n";
  if (entry.Params.empty()) text += "No parameters.\n\n";
  else text += "| Parameter | Values | Holds |\n|---|---|---|\n";
  for (const TParamEntry& param : entry.Params)
    text += "| " + param.Name + " | " + MarkdownCell(param.Values) + " | " + MarkdownCell(param.Holds) + " |\n";
  if (!entry.Params.empty()) text += "\n";
  return text + "Example:\n\n```\n" + entry.Example + "\n```\n\n";
}

std::string MarkdownCategory(const TCategoryReference& category) {
  std::string text = "### " + Str(category.Title) + "\n\n" + Str(category.Meaning) + "\n\n";
  const bool sources = category.Category == icSources;
  text += sources ? "| Name | Value | Meaning |\n|---|---|---|\n" : "| Name | Value |\n|---|---|\n";
  int value = 0;
  for (std::string_view name : IdentifierEntries(category.Category)) {
    text += "| " + MarkdownCell(Str(name)) + " | " + std::to_string(value) + " |";
    if (sources) text += " " + Str(SourceMeanings[value]) + " |";
    text += "\n";
    ++value;
  }
  return text + "\n";
}

// ---- roff


// Backslashes, minus signs and a leading control character are written so that roff prints them.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
    if (c == '\n') out += "\\&";
  }
  return "\\&" + out;
}

std::string RoffLines(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += Roff(text.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return out;
}

std::string RoffCommand(const TCommandEntry& entry) {
  std::string text = ".SS " + Roff(entry.Signature) + "\n" + Roff(entry.Does) + "\n.PP\n";
  text += Roff("Where: " + entry.Place + ".") + "\n";
  if (entry.Params.empty()) text += ".PP\nNo parameters.\n";
  for (const TParamEntry& param : entry.Params)
    text += ".TP\n.I " + Roff(param.Name) + "\n" + Roff(param.Values + "; " + param.Holds + ".") + "\n";
  return text + ".PP\nExample:\n.PP\n.RS 4\n.nf\n" + RoffLines(entry.Example) + ".fi\n.RE\n";
}

std::string RoffError(const TErrorReference& error) {
  std::string line = ErrorLine(error);
  std::string text = ".SS \"Error " + std::to_string(error.Code) + "\"\n";
  std::string roff = Roff(line);
  for (size_t at = roff.find("\xC2\xB4"); at != std::string::npos; at = roff.find("\xC2\xB4"))
    roff.replace(at, 2, "\\(aa");
  text += roff + "\n";
  if (error.Example.empty()) return text;
  return text + ".PP\nExample:\n.PP\n.RS 4\n.nf\n" + RoffLines(Str(error.Example)) + ".fi\n.RE\n";
}

std::string RoffCategory(const TCategoryReference& category) {
  std::string text = ".SS " + Roff(Str(category.Title)) + "\n" + Roff(Str(category.Meaning)) + "\n";
  int value = 0;
  for (std::string_view name : IdentifierEntries(category.Category)) {
    std::string line = std::to_string(value);
    if (category.Category == icSources) line += ": " + Str(SourceMeanings[value]);
    text += ".TP\n.B " + Roff(Str(name)) + "\n" + Roff(line) + "\n";
    ++value;
  }
  return text;
}

}  // namespace

std::string MarkdownReference() {
  std::string text = "# RCX Code reference\n\n";
  for (std::string_view rule : Rules) text += Str(rule) + "\n\n";
  text += "## What the check lets through\n\n" + Str(FactsIntro) + "\n\n";
  for (std::string_view fact : CheckFacts) text += "- " + Str(fact) + "\n";
  text += "\n## Commands\n\n";
  for (const TCommandEntry& entry : CommandEntries()) text += MarkdownCommand(entry);
  text += "## Identifiers\n\nNames that stand for numbers, with the number each stands for.\n\n";
  for (const TCategoryReference& category : CategoryReferences) text += MarkdownCategory(category);
  text += "## Errors\n\n" + Str(ErrorsIntro) + "\n\n";
  for (const TErrorReference& error : ErrorReferences) text += MarkdownError(error);
  return text;
}

std::string RoffReference() {
  std::string text = ".SH \"RCX CODE REFERENCE\"\n";
  for (std::string_view rule : Rules) text += ".PP\n" + Roff(Str(rule)) + "\n";
  text += ".PP\n" + Roff(Str(FactsIntro)) + "\n";
  for (std::string_view fact : CheckFacts) text += ".IP \\(bu 2\n" + Roff(Str(fact)) + "\n";
  for (const TCommandEntry& entry : CommandEntries()) text += RoffCommand(entry);
  text += ".SH IDENTIFIERS\nNames that stand for numbers, with the number each stands for.\n";
  for (const TCategoryReference& category : CategoryReferences) text += RoffCategory(category);
  text += ".SH ERRORS\n" + Roff(Str(ErrorsIntro)) + "\n";
  for (const TErrorReference& error : ErrorReferences) text += RoffError(error);
  return text;
}
