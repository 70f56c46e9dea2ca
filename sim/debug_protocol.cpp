/*
 * Turns a debugger's command lines into checked TCommand values and spells the names used in
 * replies. Parse refuses unprintable characters, splits the line into words, finds the verb in the
 * Verbs table, checks the number of words and leaves their ranges to ReadArguments. Nothing is
 * kept between calls, and whether a place exists in the program is left to the caller.
 */
#include "sim/debug_protocol.h"

#include <sstream>
#include <vector>

namespace DebugProtocol {

namespace {

constexpr size_t kMostOffset = 0xFFFF;  // no block is longer

struct TVerbRow {
  const char* Name;
  TVerb Verb;
  size_t Arguments;  // words after the name
};

// Parse and VerbName share this table, so a command is answered by the name it was given. A name
// may have one space at most, because Parse compares one word or two.
constexpr TVerbRow Verbs[] = {
    {"pause", TVerb::Pause, 0},       {"continue", TVerb::Continue, 0},     {"step", TVerb::Step, 3},
    {"runto", TVerb::RunTo, 3},       {"break set", TVerb::BreakSet, 3},    {"break clear", TVerb::BreakClear, 3},
    {"trace", TVerb::Trace, 1},       {"state", TVerb::State, 0},
};

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool Number(const std::string& word, size_t most, size_t& value) {
  // Five digits are enough for 65536, the largest limit used here, and keep the sum far from
  // overflow. Signs are refused; leading zeros pass.
  if (word.empty() || word.size() > 5) return false;
  value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return value <= most;
}

// Reads three words from w[at] on without checking that they exist; Parse has made sure of it by
// the table's argument count.
bool ReadPlace(const std::vector<std::string>& w, size_t at, TPlace& place, std::string& error) {
  size_t number = 0;
  if (w[at] != "task" && w[at] != "sub") return (error = "a place is task N OFFSET or sub N OFFSET"), false;
  place.Sub = w[at] == "sub";
  if (!Number(w[at + 1], place.Sub ? 7 : 9, number)) return (error = "no such " + w[at] + " number"), false;
  place.Number = static_cast<int>(number);
  if (!Number(w[at + 2], kMostOffset, place.Offset)) return (error = "an offset is 0 to 65535"), false;
  return true;
}

bool ReadArguments(const std::vector<std::string>& w, size_t at, TCommand& c, std::string& error) {
  switch (c.Verb) {
    case TVerb::Step: {
      size_t task = 0;
      if (!Number(w[at], 9, task)) return (error = "a task is 0 to 9"), false;
      c.Task = static_cast<int>(task);
      // TO lies just past the statement, so it may be 65536, one more than the highest offset.
      if (!Number(w[at + 1], kMostOffset, c.From) || !Number(w[at + 2], kMostOffset + 1, c.To) || c.From >= c.To)
        return (error = "a statement's offsets are FROM TO with FROM below TO"), false;
      return true;
    }
    case TVerb::RunTo:
    case TVerb::BreakSet:
    case TVerb::BreakClear: return ReadPlace(w, at, c.Place, error);
    case TVerb::Trace:
      if (w[at] != "on" && w[at] != "off") return (error = "trace is on or off"), false;
      c.On = w[at] == "on";
      return true;
    default: return true;
  }
}

}  // namespace

std::string Greeting() { return "kelvaro-debug " + std::to_string(kVersion); }

bool Parse(const std::string& line, TCommand& command, std::string& error) {
  if (line.size() > kMaxLine) return (error = "line too long"), false;
  // Comes before any word is quoted in an error, so the reply stays one printable line. A tab is
  // refused too.
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
      return (error = "a line is plain printable text"), false;
  const std::vector<std::string> w = Words(line);
  if (w.empty()) return (error = "empty line"), false;
  for (const TVerbRow& row : Verbs) {
    const std::string name = row.Name;
    const bool two = name.find(' ') != std::string::npos;
    const size_t used = two ? 2 : 1;
    // "break set task 3 12" matches on its first two words, which leaves three arguments from w[2]
    // on.
    if (w.size() < used || (two ? w[0] + " " + w[1] : w[0]) != name) continue;
    if (w.size() != used + row.Arguments)
      return (error = name + " takes " + std::to_string(row.Arguments) + " arguments"), false;
    command = TCommand{};
    command.Verb = row.Verb;
    return ReadArguments(w, used, command, error);
  }
  return (error = "unknown command " + w[0]), false;
}

std::string VerbName(TVerb verb) {
  for (const TVerbRow& row : Verbs)
    if (row.Verb == verb) return row.Name;
  return "?";
}

std::string BlockName(bool sub, int number) { return (sub ? "sub " : "task ") + std::to_string(number); }

}  // namespace DebugProtocol
