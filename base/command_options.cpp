#include "base/command_options.h"

#include <cctype>

namespace {

const TOptionSpec* FindLong(std::string_view name, std::span<const TOptionSpec> known) {
  for (const TOptionSpec& spec : known)
    if (spec.Name == name) return &spec;
  return nullptr;
}

const TOptionSpec* FindLetter(char letter, std::span<const TOptionSpec> known) {
  for (const TOptionSpec& spec : known)
    if (spec.Letter != 0 && spec.Letter == letter) return &spec;
  return nullptr;
}

// One option word at words[at]; advances over a value given as the next word.
std::string TakeOption(const std::vector<std::string>& words, size_t& at, std::span<const TOptionSpec> known,
                       TCommandLine& line) {
  const std::string& word = words[at];
  const bool isLong = word.starts_with("--");
  const size_t equals = isLong ? word.find('=') : std::string::npos;
  const std::string name = isLong ? word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2) : "";
  const TOptionSpec* spec = isLong ? FindLong(name, known) : word.size() == 2 ? FindLetter(word[1], known) : nullptr;
  if (!spec) return "unknown option " + (isLong ? word.substr(0, equals) : word);
  TGivenOption given{std::string(spec->Name), {}};
  if (equals != std::string::npos) {
    if (!spec->TakesValue) return "option --" + given.Name + " takes no value";
    given.Value = word.substr(equals + 1);
  } else if (spec->TakesValue) {
    if (at + 1 >= words.size()) return "--" + given.Name + " needs " + std::string(spec->ValueName);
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

TCommandLine ParseCommandLine(const std::vector<std::string>& words, std::span<const TOptionSpec> known) {
  TCommandLine line;
  bool optionsEnded = false;
  for (size_t at = 0; at < words.size(); ++at) {
    const std::string& word = words[at];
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
