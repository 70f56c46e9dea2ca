#include "sim/pty_brick.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr size_t kReadChunk = 256;
constexpr int kPendingPollMs = 1;  // bytes the host has not taken yet: try again soon

}  // namespace

TPtyBrick::~TPtyBrick() {
  Stop();
}

bool TPtyBrick::Fail(const std::string& what) {
  Error = what + ": " + std::strerror(errno);
  CloseFd(Master);
  CloseFd(Slave);
  CloseFd(HostWatch);
  CloseStopPipe();
  return false;
}

bool TPtyBrick::Start(bool pacing) {
  if (Running()) return true;
  char name[128] = {};
  if (::openpty(&Master, &Slave, name, nullptr, nullptr) != 0) return Fail("openpty");
  HostWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (HostWatch < 0 || ::inotify_add_watch(HostWatch, name, IN_OPEN | IN_CLOSE) < 0) return Fail("inotify");
  termios raw{};
  if (::tcgetattr(Master, &raw) != 0) return Fail("tcgetattr");
  ::cfmakeraw(&raw);
  if (::tcsetattr(Master, TCSANOW, &raw) != 0) return Fail("tcsetattr");
  if (::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK) != 0) return Fail("fcntl");
  if (::pipe(StopPipe) != 0) return Fail("pipe");
  Path = name;
  Error.clear();
  Pending.clear();
  StartServing(pacing, [this] { Serve(); });
  return true;
}

void TPtyBrick::Stop() {
  StopServing(1);
  CloseFd(HostWatch);
  CloseFd(Master);
  CloseFd(Slave);
  CloseStopPipe();
}

// How long poll() may sleep: until the next byte is due, or a short step while a task runs.
int TPtyBrick::PollTimeout() {
  if (!Pending.empty()) return kPendingPollMs;
  return BrickPollTimeout();
}

void TPtyBrick::Serve() {
  for (;;) {
    pollfd fds[3] = {{Master, POLLIN, 0}, {StopPipe[0], POLLIN, 0}, {HostWatch, POLLIN, 0}};
    if (!Pending.empty()) fds[0].events |= POLLOUT;
    const int ready = ::poll(fds, 3, PollTimeout());
    if (ready < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) return;
    if (fds[2].revents & POLLIN) HostsOpenedOrClosed();  // before the next host's bytes are read
    if ((fds[0].revents & POLLIN) && !ReadHost()) return;
    {
      std::lock_guard<std::mutex> lock(Mutex);
      CatchUp();
      const TBytes out = Brick.TakeOutput();
      Pending.append(out.begin(), out.end());
    }
    if (!WriteHost()) return;
  }
}

bool TPtyBrick::ReadHost() {
  uint8_t chunk[kReadChunk];
  const ssize_t got = ::read(Master, chunk, sizeof chunk);
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  std::lock_guard<std::mutex> lock(Mutex);
  CatchUp();
  Brick.Receive(chunk, static_cast<size_t>(got));
  return true;
}

bool TPtyBrick::WriteHost() {
  while (!Pending.empty()) {
    const ssize_t put = ::write(Master, Pending.data(), Pending.size());
    if (put < 0) return errno == EAGAIN || errno == EINTR;
    Pending.erase(0, static_cast<size_t>(put));
  }
  return true;
}

// A host closed the terminal (or died, and the system closed it): the request it left half sent
// and the bytes it did not read go, and the line loses what a host that could not restore it
// leaves behind. Only that is mended, never the whole setting: the next host may already be
// setting the line up, and a host that closes and reopens at once must keep what it set.
void TPtyBrick::HostsOpenedOrClosed() {
  alignas(inotify_event) char events[4096];
  bool closed = false, hostThere = false;
  for (ssize_t got; (got = ::read(HostWatch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->mask & IN_CLOSE) closed = true;
      hostThere = (event->mask & IN_OPEN) != 0;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  if (!closed) return;
  Pending.clear();
  {
    std::lock_guard<std::mutex> lock(Mutex);
    Brick.HostLeft();
  }
  RestoreLine(hostThere);
}

// Odd parity asked for stays as the parity-odd bit without parity on a pseudo-terminal, and a
// later request for it is refused; the exclusive use a host took would keep every other user out.
void TPtyBrick::RestoreLine(bool hostThere) {
  if (!hostThere) ::ioctl(Slave, TIOCNXCL);
  termios now{};
  if (::tcgetattr(Slave, &now) != 0 || (now.c_cflag & PARENB) || !(now.c_cflag & PARODD)) return;
  now.c_cflag &= ~tcflag_t(PARODD);
  ::tcsetattr(Slave, TCSANOW, &now);
}
