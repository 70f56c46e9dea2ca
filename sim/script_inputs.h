#pragma once
// Inputs moved from a script, without a window: `--input N=RAW` sets input N's raw reading at the
// start, and a line `input N RAW` on standard input changes it while the brick is served. Inputs
// are numbered 1 to 3 as on the brick. No Qt here.

#include <cstdint>
#include <optional>
#include <string>

class TBrickThread;

struct TScriptInput {
  int Input = 0;     // 0..2 for inputs 1 to 3
  uint16_t Raw = 0;  // 0..1023
};

// "N=RAW", as --input takes it; nothing when it is not one.
std::optional<TScriptInput> ParseInputSetting(const std::string& text);
// "input N RAW", a line of standard input; nothing when it is not one.
std::optional<TScriptInput> ParseInputLine(const std::string& line);

// Standard input, when it is there to read: not a terminal that belongs to another job (reading
// it would stop this program in the background).
bool StandardInputReadable();

// Whole lines read from a descriptor as they come.
class TLineReader {
 public:
  // Takes what is waiting on fd; false at its end (or when it cannot be read any more).
  bool Read(int fd);
  // The next whole line, without its end; nothing until one is complete.
  std::optional<std::string> Next();

 private:
  std::string Buffer;
};

// Carries out one line of standard input on the served brick; the complaint for a line that is not
// understood, empty when it was carried out (blank lines are passed over).
std::string ApplyInputLine(TBrickThread& brick, const std::string& line);
// Takes what is waiting on standard input and carries out its whole lines, each complaint on
// standard error after `program`'s name; false at its end (or when it cannot be read any more).
bool TakeInputLines(TLineReader& lines, TBrickThread& brick, const char* program);
