/*
 * Keeps one stream connection to a Unix socket and turns its text lines into typed events. Connect
 * succeeds only once the first line parses as a greeting; until then Send and Read have no
 * descriptor and return false. Bytes collect in Buffer between Read calls, so a line split over
 * two arrivals comes out whole. Read closes the connection itself when the other end has gone.
 */
#include "features/debug_client.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kGreetingMs = 2000;
constexpr size_t kReadChunk = 8192;

struct TKindRow {
  const char* Word;
  TDebugEvent::TKind Kind;
};

constexpr TKindRow Kinds[] = {
    {"kelvaro-debug", TDebugEvent::TKind::Greeting}, {"at", TDebugEvent::TKind::At},
    {"end", TDebugEvent::TKind::End},                {"var", TDebugEvent::TKind::Var},
    {"timer", TDebugEvent::TKind::Timer},            {"output", TDebugEvent::TKind::Output},
    {"program", TDebugEvent::TKind::Program},
    {"stopped", TDebugEvent::TKind::Stopped},        {"running", TDebugEvent::TKind::Running},
    {"stepping", TDebugEvent::TKind::Stepping},      {"ok", TDebugEvent::TKind::Ok},
    {"error", TDebugEvent::TKind::Error},            {"lost", TDebugEvent::TKind::Lost},
};

// "at 1200 0 3 task 3 14 waiting" gives Ms 1200, Slot 0, Task 3, Sub false, Number 3, Offset 14
// and Waiting true.
void ReadAt(std::istringstream& in, TDebugEvent& e) {
  std::string block, state;
  in >> e.Ms >> e.Slot >> e.Task >> block >> e.Number >> e.Offset >> state;
  e.Sub = block == "sub";
  e.Waiting = state == "waiting";
}

}  // namespace

TDebugEvent ParseDebugEvent(const std::string& line) {
  TDebugEvent e;
  std::istringstream in(line);
  std::string word;
  in >> word;
  for (const TKindRow& row : Kinds)
    if (word == row.Word) e.Kind = row.Kind;
  using K = TDebugEvent::TKind;
  switch (e.Kind) {
    case K::At: ReadAt(in, e); break;
    case K::End: case K::Stepping: in >> e.Task; break;
    case K::Var: case K::Timer: case K::Output: in >> e.Index >> e.Value; break;
    case K::Lost: case K::Program: in >> e.Value; break;
    // With no task number on the line the extraction stops at its end and Task keeps its -1, which
    // stands for a pause.
    case K::Stopped: in >> e.Ms >> e.Text >> e.Task; break;
    case K::Ok: case K::Error: std::getline(in >> std::ws, e.Text); break;
    default: break;
  }
  return e;
}

std::string DebugSocketBeside(const std::string& tower) { return tower + ".debug"; }

bool TDebugClient::Connect(const std::string& path, std::string& error) {
  Close();
  sockaddr_un address{};
  // The path must leave room for a closing zero: copy writes none, so it comes from the zeroed
  // address.
  if (path.size() >= sizeof address.sun_path) return (error = "the path is too long"), false;
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Fd < 0 || ::connect(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Taken before Close, whose own system call may change errno.
    error = std::strerror(errno);
    Close();
    return false;
  }
  std::vector<std::string> lines;
  if (!Read(kGreetingMs, lines) || lines.empty() ||
      ParseDebugEvent(lines.front()).Kind != TDebugEvent::TKind::Greeting) {
    error = lines.empty() ? "no greeting" : lines.front();
    Close();
    return false;
  }
  return true;
}

bool TDebugClient::Send(const std::string& line) {
  const std::string text = line + "\n";
  // MSG_NOSIGNAL turns a vanished peer into a false result instead of a SIGPIPE that would end the
  // process.
  return Fd >= 0 && ::send(Fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

bool TDebugClient::Read(int timeoutMs, std::vector<std::string>& lines) {
  if (Fd < 0) return false;
  pollfd fd{Fd, POLLIN, 0};
  if (::poll(&fd, 1, timeoutMs) > 0) {
    char chunk[kReadChunk];
    const ssize_t got = ::recv(Fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
      Close();
      return false;
    }
    if (got > 0) Buffer.append(chunk, static_cast<size_t>(got));
  }
  // From "ok\nvar 1 5\nva" two lines are handed out, start ends at 11, and "va" waits for the next
  // call.
  size_t start = 0;
  for (size_t nl; (nl = Buffer.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(Buffer.substr(start, nl - start));
  Buffer.erase(0, start);
  return true;
}

void TDebugClient::Close() {
  if (Fd >= 0) ::close(Fd);
  Fd = -1;
  Buffer.clear();
}
