/*
 * Sorts the words from left to right into options and operands, ending at the first error.
 * ParseCommandLine lends its index to TakeOption by reference, so a value taken from the next word
 * is skipped by the loop, and TakeOption reports failure as non-empty text. Options are stored
 * under the table's long name, so Has and Value also find one given by its letter.
 */
#include "base/command_options.h"

#include <cctype>

namespace {

const TOptionRow* FindByName(std::string_view name, std::span<const TOptionRow> known) {
  for (const TOptionRow& row : known)
    if (row.Name == name) return &row;
  return nullptr;
}

const TOptionRow* FindByLetter(char letter, std::span<const TOptionRow> known) {
  for (const TOptionRow& row : known)
    if (row.Letter != 0 && row.Letter == letter) return &row;
  return nullptr;
}

// One option word at words[at]; advances over a value given as the next word.
std::string TakeOption(const std::vector<std::string>& words, size_t& at, std::span<const TOptionRow> known,
                       TCommandLine& line) {
  const std::string& word = words[at];
  const bool isLong = word.starts_with("--");
  const size_t equals = isLong ? word.find('=') : std::string::npos;
  // In "--port=3" the '=' is at 6, so the name is the 4 characters from 2, "port".
  const std::string name = isLong ? word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2) : "";
  // A short form must be exactly two characters, so "-n5" matches no row and is refused as
  // unknown.
  const TOptionRow* row = isLong ? FindByName(name, known) : word.size() == 2 ? FindByLetter(word[1], known) : nullptr;
  if (!row) return "unknown option " + (isLong ? word.substr(0, equals) : word);
  TGivenOption given{std::string(row->Name), {}};
  if (equals != std::string::npos) {
    if (!row->TakesValue) return "option --" + given.Name + " takes no value";
    given.Value = word.substr(equals + 1);
  } else if (row->TakesValue) {
    if (at + 1 >= words.size()) return "--" + given.Name + " needs " + std::string(row->ValueName);
    // The next word is taken as it stands, even one starting with "-".
    given.Value = words[++at];
  }
  line.Options.push_back(std::move(given));
  return {};
}

// "-5" and "-$10" are numbers, the values of commands, not options.
bool IsNegativeNumber(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '$');
}

}  // namespace

bool TCommandLine::Has(std::string_view name) const {
  for (const TGivenOption& option : Options)
    if (option.Name == name) return true;
  return false;
}

std::string TCommandLine::Value(std::string_view name) const {
  std::string value;
  for (const TGivenOption& option : Options)
    if (option.Name == name) value = option.Value;
  return value;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& words, std::span<const TOptionRow> known) {
  TCommandLine line;
  bool optionsEnded = false;
  for (size_t at = 0; at < words.size(); ++at) {
    const std::string& word = words[at];
    // An empty word also lands here as an operand. "--" must be tested before TakeOption, which
    // would look for an option with an empty name.
    if (optionsEnded || word == "-" || !word.starts_with("-") || IsNegativeNumber(word)) {
      line.Operands.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (std::string error = TakeOption(words, at, known, line); !error.empty()) {
      line.Error = std::move(error);
      return line;
    }
  }
  return line;
}
