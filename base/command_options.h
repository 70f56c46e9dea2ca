#pragma once
// The command-line rules every program of the project follows, in one parser: an option is
// "--name" (or its one-letter "-n"); an option with a value takes it as "--name=VALUE" or
// "--name VALUE"; "--" ends the options, so every word after it is an operand ("-" alone is one
// too, standard input, and so is a negative number such as "-5" or "-$10"); a word that starts
// with "-" and is no known option is refused by name. A program lists its options in a table; a
// program that adds an option adds a row.

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TOptionRow {
  std::string_view Name;  // the long name, without "--"
  char Letter = 0;        // the one-letter form, or 0
  bool TakesValue = false;
  std::string_view ValueName = "a value";  // as "--name needs ..." says it
};

struct TGivenOption {
  std::string Name;   // the long name, without "--"
  std::string Value;  // "" for an option without a value
};

struct TCommandLine {
  std::vector<TGivenOption> Options;  // in the order given
  std::vector<std::string> Operands;  // the other words, in order
  std::string Error;                  // why the words are no command line ("" when they are one)

  bool Has(std::string_view name) const;
  // The value of the last time the option was given, or "".
  std::string Value(std::string_view name) const;
};

// Reads the words after the program's name by the table.
TCommandLine ParseCommandLine(const std::vector<std::string>& words, std::span<const TOptionRow> known);
