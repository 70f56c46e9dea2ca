/*
 * Turns the text selected in the user-string editor, and the character right after it, into one
 * sentence on what is wrong with a definition. ExplainDefinition joins the lines so that string
 * indexes equal the reported positions, isolates the token in question and then branches on the
 * separator at which the reading stopped. The helpers look backwards from there to learn how much
 * of the definition came before.
 */
#include "checker/definition_explanation.h"

#include <algorithm>

#include "checker/parameter_explanation.h"
#include "checker/parameters.h"
#include "checker/scanner.h"
#include "checker/user_strings.h"
#include "language/command_reference.h"

namespace {

// The editor's text as positions count it, each line break two characters.
std::string Flat(const TLines& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
  return text;
}

bool IsSeparator(char c) { return c == '(' || c == ',' || c == ')'; }

// The separator before a position, "(" or "," or ")"; 0 at the start of the text.
char SeparatorBefore(const std::string& text, size_t position) {
  for (size_t at = position; at-- > 0;)
    if (IsSeparator(text[at])) return text[at];
  return 0;
}

// The commas between the definition's "(" and a position.
int CommasBefore(const std::string& text, size_t position) {
  // Walking back ends at the nearest "(", so in #define(a,b,3) the 3 has two commas before it and
  // the a has none.
  int commas = 0;
  for (size_t at = position; at-- > 0 && text[at] != '(';) commas += text[at] == ',';
  return commas;
}

bool EndsInComment(const std::string& text) {
  // The last "{" is enough to test: any "}" after it ends the comment, however many "{" came
  // before.
  const size_t open = text.rfind('{');
  return open != std::string::npos && text.find('}', open) == std::string::npos;
}

std::string TakenName(const std::string& name) {
  for (int category = 1; category <= IdentCategoryCount; ++category)
    if (FindBuiltInIdentifier(name, static_cast<IdentCategory>(category)) >= 0)
      return name + " is already a name of " +
             std::string(CategoryReference(static_cast<IdentCategory>(category)).Title) + ": choose another name";
  return name + " is already defined above: each name is defined once";
}

std::string AtEnd(const std::string& text, const std::string& token, char before) {
  if (EndsInComment(text)) return "a comment opened with { is never closed: end it with }";
  if (token.empty()) return "a blank after the last definition begins a definition that never ends: remove it";
  if (before == ')' || before == 0) return Shown(token) + " after the last definition is no definition";
  return "the definition is never closed with )";
}

std::string AtClose(const std::string& token, const std::string& text, size_t tokenStart) {
  // Each test rules out one cause: an empty value, a wrong number of commas, a value that is no
  // number. The limit on definitions is what remains.
  if (token.empty()) return "the value is missing before the )";
  if (CommasBefore(text, tokenStart) != 1) return "a definition holds a name, one , and a value: #define(name,value)";
  int32_t value = 0;
  if (!ReadNumber(token, value)) return token + " is no whole number: a value is decimal, or hexadecimal after $";
  return "at most " + std::to_string(MaxUserStrings) + " definitions";
}

}  // namespace

std::string ExplainDefinition(const TCheckOutcome& outcome, const TLines& memo2) {
  const std::string text = Flat(memo2);
  // Both ends are cut to the text's length, which keeps the indexing below in range.
  const size_t start = std::min<size_t>(outcome.SelStart, text.size());
  const size_t found = std::min<size_t>(start + outcome.SelLength, text.size());
  // The reader's selection may run over separators; the token is what follows the last of them.
  size_t tokenStart = start;
  for (size_t at = start; at < found; ++at)
    if (IsSeparator(text[at])) tokenStart = at + 1;
  // At the end of the text the reader stops on the last character, which is then no separator
  // and belongs to the token.
  const char stop = found < text.size() && IsSeparator(text[found]) ? text[found] : 0;
  // If a,5 is selected in #define(a,5), the stop is ")" and tokenStart has moved past the comma,
  // so the token is 5.
  std::string token = text.substr(tokenStart, found - tokenStart + (stop == 0 ? 1 : 0));
  StripBlanks(token);
  if (outcome.Message == StringExistsMessage) return TakenName(token);
  if (stop == 0) return AtEnd(text, token, SeparatorBefore(text, tokenStart));
  if (stop == ')' && SeparatorBefore(text, found) == ')') return "a ) without its (";
  if (stop == ')') return AtClose(token, text, tokenStart);
  if (stop == ',' && token.empty()) return "the name is missing before the ,";
  if (stop == ',') return "a definition holds one ,: #define(name,value)";
  // Only "(" is left as the stop here. Another "(" as the nearest separator before it means the
  // definition was already opened.
  if (SeparatorBefore(text, found) == '(') return "a second ( in one definition";
  if (!IsSameName(token, "#define")) return Shown(token) + " is no #define: each definition begins with #define(";
  return "each definition reads #define(name,value), with a whole number as the value";
}
