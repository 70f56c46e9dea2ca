/*
 * Turns text such as "2=512" or "input 2 512" into a sensor index and a raw reading, and applies
 * the line form to a served brick. Both forms end in the same range checks, and a line that fails
 * them brings a complaint and leaves the brick alone. TakeInputLines reads once, then drains the
 * whole lines gathered so far; an unfinished line waits in the reader for a later call.
 */
#include "sim/script_inputs.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

#include "sim/brick_thread.h"

namespace {

constexpr long kMaxRaw = 1023;
constexpr size_t kReadChunk = 512;
constexpr size_t kLongestLine = 256;  // a longer one is dropped, not gathered without end

// A whole decimal number within [from, to], nothing else.
std::optional<long> Number(const std::string& text, long from, long to) {
  // Six digits at most keep std::stol within range, so it cannot throw. Signs and spaces are
  // refused, while leading zeros pass: "007" gives 7.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const long value = std::stol(text);
  if (value < from || value > to) return std::nullopt;
  return value;
}

std::optional<TScriptInput> Input(const std::string& input, const std::string& raw) {
  const std::optional<long> n = Number(input, 1, TSimRcx::kSensors), value = Number(raw, 0, kMaxRaw);
  if (!n || !value) return std::nullopt;
  // The text counts inputs from 1 and the brick from 0, so "3" with "1023" becomes {2, 1023}.
  return TScriptInput{static_cast<int>(*n - 1), static_cast<uint16_t>(*value)};
}

}  // namespace

std::optional<TScriptInput> ParseInputSetting(const std::string& text) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  return Input(text.substr(0, equals), text.substr(equals + 1));
}

std::optional<TScriptInput> ParseInputLine(const std::string& line) {
  std::istringstream words(line);
  std::string keyword, input, raw, more;
  // A fourth word refuses the whole line, so "input 2 512 x" changes nothing.
  if (!(words >> keyword >> input >> raw) || keyword != "input" || (words >> more)) return std::nullopt;
  return Input(input, raw);
}

bool StandardInputReadable() {
  if (::fcntl(STDIN_FILENO, F_GETFD) < 0) return false;  // closed: nothing to read
  if (!::isatty(STDIN_FILENO)) return true;
  // A later move to the background makes a read fail rather than stop the program.
  std::signal(SIGTTIN, SIG_IGN);
  return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

bool TLineReader::Read(int fd) {
  char chunk[kReadChunk];
  const ssize_t got = ::read(fd, chunk, sizeof chunk);
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  if (got == 0) {
    // The caller must still drain Next() after a false return, or this last line is lost.
    if (!Buffer.empty()) Buffer.push_back('\n');  // a last line without its line end is a line too
    return false;
  }
  Buffer.append(chunk, static_cast<size_t>(got));
  // Tested only while no line end is held, so many short lines arriving together are kept even
  // when they exceed the limit in total.
  if (Buffer.size() > kLongestLine && Buffer.find('\n') == std::string::npos) Buffer.clear();
  return true;
}

std::optional<std::string> TLineReader::Next() {
  const size_t end = Buffer.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string line = Buffer.substr(0, end);
  Buffer.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string ApplyInputLine(TBrickThread& brick, const std::string& line) {
  if (line.find_first_not_of(" \t") == std::string::npos) return {};
  const std::optional<TScriptInput> input = ParseInputLine(line);
  if (!input) return "not understood: " + line.substr(0, kLongestLine) + " (input N RAW, N 1 to 3, RAW 0 to 1023)";
  // Holding the value also drops the sensor's script, which would otherwise overwrite it at the
  // next sampling.
  brick.WithBrickNow([&input](TSimBrick& b) { b.Rcx.HoldSensorRaw(input->Input, input->Raw); });
  return {};
}

bool TakeInputLines(TLineReader& lines, TBrickThread& brick, const char* program) {
  const bool more = lines.Read(STDIN_FILENO);
  while (std::optional<std::string> line = lines.Next()) {
    const std::string complaint = ApplyInputLine(brick, *line);
    if (!complaint.empty()) std::fprintf(stderr, "%s: %s\n", program, complaint.c_str());
  }
  return more;
}
