#include "sim/debug_channel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kIdleMs = 200;  // no debugger: only the listener and the stop pipe to watch
constexpr size_t kReadChunk = 512;

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool SetNonBlocking(int fd) { return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0; }

// The peer runs as this user: another user's process never drives this brick.
bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

void Send(int fd, const std::string& text) { (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

}  // namespace

bool TDebugChannel::Fail(const std::string& what) {
  Error = what + ": " + std::strerror(errno);
  if (Listener >= 0) ::close(Listener);
  Listener = -1;
  return false;
}

// Bound inside a folder only this user may enter, made 0600 there, then moved to its name: at no
// moment can anyone else reach it.
bool TDebugChannel::Listen(const std::string& path) {
  sockaddr_un address{};
  std::string folder = Folder(path) + "/.kelvaro-debug-XXXXXX";
  const std::string inside = folder + "/s";
  if (path.empty() || inside.size() >= sizeof address.sun_path || path.size() >= sizeof address.sun_path)
    return (errno = ENAMETOOLONG), Fail("cannot use " + path);
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && !S_ISSOCK(info.st_mode))
    return (errno = EEXIST), Fail(path + " exists and is not a socket");
  if (!::mkdtemp(folder.data())) return Fail("cannot create a folder beside " + path);
  Listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, (folder + "/s").c_str(), folder.size() + 2);
  const bool ok = Listener >= 0 && ::bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::chmod(address.sun_path, 0600) == 0 && ::listen(Listener, 2) == 0 && SetNonBlocking(Listener) &&
                  ::rename(address.sun_path, path.c_str()) == 0;
  const int saved = errno;
  ::unlink(address.sun_path);
  ::rmdir(folder.c_str());
  errno = saved;
  if (ok && ::lstat(path.c_str(), &info) == 0) SocketInode = info.st_ino;
  return ok || Fail("cannot serve the debugging socket " + path);
}

bool TDebugChannel::Start(TBrickThread& brick, const std::string& path) {
  if (Thread.joinable()) return true;
  if (!Listen(path)) return false;
  if (::pipe2(StopPipe, O_CLOEXEC) != 0) return Fail("pipe");
  Brick = &brick;
  SocketPath = path;
  Thread = std::thread([this] { Serve(); });
  return true;
}

void TDebugChannel::Stop() {
  if (Thread.joinable()) {
    (void)!::write(StopPipe[1], "x", 1);
    Thread.join();
  }
  for (int* fd : {&Listener, &StopPipe[0], &StopPipe[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  struct stat info {};
  if (!SocketPath.empty() && ::lstat(SocketPath.c_str(), &info) == 0 && info.st_ino == SocketInode)
    ::unlink(SocketPath.c_str());
  SocketPath.clear();
}

std::string TDebugChannel::StopText() {
  if (!Brick) return {};
  return Brick->WithBrick([this](TSimBrick&) { return Session.StopText(); });
}

void TDebugChannel::Serve() {
  for (;;) {
    pollfd fds[3] = {{StopPipe[0], POLLIN, 0}, {Listener, POLLIN, 0}, {Client, POLLIN, 0}};
    if (!Out.empty()) fds[2].events |= POLLOUT;
    const int ready = ::poll(fds, Client >= 0 ? 3 : 2, Client >= 0 ? kReportMs : kIdleMs);
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) break;
    if (fds[1].revents & POLLIN) Accept();
    if (Client < 0) continue;
    if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadClient()) {
      DropClient();
      continue;
    }
    Brick->WithBrickNow([this](TSimBrick& b) { Session.Report(b.Rcx, Out); });
    if (!WriteClient()) DropClient();
  }
  DropClient();
}

// A second debugger is told why and let go; the first keeps its hold.
void TDebugChannel::Accept() {
  const int fd = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  if (!SameUser(fd)) {
    ::close(fd);
    return;
  }
  if (Client >= 0 && ClientGone()) DropClient();
  if (Client >= 0) {
    Send(fd, "error busy: another debugger is connected to this brick\n");
    ::close(fd);
    return;
  }
  SetNonBlocking(fd);
  Client = fd;
  In.clear();
  Out = DebugProtocol::Greeting() + "\n";
  Skipping = false;
  Brick->WithBrickNow([this](TSimBrick& b) { Session.Attach(b.Rcx); });
}

// A debugger that closed just before the next one came (a window sending again does so at once)
// may still have lines unread: it is gone all the same, and the newcomer is not refused for it.
bool TDebugChannel::ClientGone() const {
  pollfd fd{Client, 0, 0};
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR));
}

bool TDebugChannel::ReadClient() {
  char chunk[kReadChunk];
  const ssize_t got = ::read(Client, chunk, sizeof chunk);
  if (got == 0) return false;
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  In.append(chunk, static_cast<size_t>(got));
  Lines();
  return true;
}

// Whole lines go to the session; a line that grows past the limit is refused once and skipped
// to its end, so that its tail is never taken for a command.
void TDebugChannel::Lines() {
  for (size_t end; (end = In.find('\n')) != std::string::npos;) {
    std::string line = In.substr(0, end);
    In.erase(0, end + 1);
    if (std::exchange(Skipping, false)) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Brick->WithBrickNow([&](TSimBrick& b) { Session.Command(b.Rcx, line, Out); });
  }
  if (In.size() > DebugProtocol::kMaxLine) {
    if (!Skipping) Out += "error line too long\n";
    Skipping = true;
    In.clear();
  }
}

bool TDebugChannel::WriteClient() {
  while (!Out.empty()) {
    const ssize_t put = ::send(Client, Out.data(), Out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put < 0) return (errno == EAGAIN || errno == EINTR) && Out.size() < kMostPending;
    Out.erase(0, static_cast<size_t>(put));
  }
  return true;
}

void TDebugChannel::DropClient() {
  if (Client < 0) return;
  ::close(Client);
  Client = -1;
  Out.clear();
  In.clear();
  Brick->WithBrick([this](TSimBrick& b) { Session.Detach(b.Rcx); });
}
