#include "sim/usb_brick.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr size_t kReadChunk = 4096;
constexpr char kStop = 's', kUnplug = 'u';

}  // namespace

TUsbBrick::TUsbBrick() { Brick.Echoes = false; }

TUsbBrick::~TUsbBrick() { Stop(); }

bool TUsbBrick::Fail(const std::string& what) {
  Error = what + ": " + std::strerror(errno);
  CloseFd(Listener);
  CloseStopPipe();
  return false;
}

bool TUsbBrick::Start(const std::string& path, bool pacing) {
  if (Running()) return true;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return Fail(path);
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  // Only a socket left by an earlier run is replaced, never someone else's file.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(path.c_str());
  Listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (Listener < 0) return Fail("socket");
  if (::bind(Listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return Fail(path);
  ::chmod(path.c_str(), 0600);  // like the tower's node before a udev rule: its owner's alone
  if (::listen(Listener, 4) != 0) return Fail("listen");
  if (::pipe2(StopPipe, O_CLOEXEC) != 0) return Fail("pipe");
  SocketPath = path;
  Error.clear();
  Unplugged = false;
  StartServing(pacing, [this] { Serve(); });
  return true;
}

void TUsbBrick::Stop() {
  StopServing(kStop);
  DropHost();
  if (Listener >= 0) ::unlink(SocketPath.c_str());
  CloseFd(Listener);
  CloseStopPipe();
}

void TUsbBrick::Unplug() {
  if (Thread.joinable()) (void)!::write(StopPipe[1], &kUnplug, 1);
}

// How long poll() may sleep: until the gathered packet is due, the next byte is, or a short step.
int TUsbBrick::PollTimeout() {
  if (!Gathered.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(LastByteAt + kPacketGap - Wall()).count();
    return left < 0 ? 0 : static_cast<int>(left) + 1;
  }
  return BrickPollTimeout();
}

void TUsbBrick::Serve() {
  for (;;) {
    pollfd fds[3] = {{StopPipe[0], POLLIN, 0}, {Listener, POLLIN, 0}, {Host, POLLIN, 0}};
    const int ready = ::poll(fds, 3, PollTimeout());
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      char command = kStop;
      (void)!::read(StopPipe[0], &command, 1);
      if (command != kUnplug) return;
      Unplugged = true;
    }
    if (!Unplugged && (fds[1].revents & POLLIN)) TakeHost();
    if (!Unplugged && Host >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadHost()) DropHost();
    Gather();
    // The device is gone before the host hears of it, so that it cannot be opened again meanwhile.
    if (Unplugged) {
      if (Listener >= 0) ::unlink(SocketPath.c_str());
      CloseFd(Listener);
      DropHost();
    }
    if (!Gathered.empty() && (Wall() - LastByteAt >= kPacketGap || Gathered.size() >= kPacketLimit)) SendPacket();
  }
}

// One host at a time, as the driver opens the tower exclusively; a host that has left makes room.
void TUsbBrick::TakeHost() {
  const int incoming = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (incoming < 0) return;
  if (Host >= 0) {
    pollfd old{Host, POLLIN, 0};
    if (::poll(&old, 1, 0) == 1 && (old.revents & (POLLHUP | POLLERR))) {
      ReadHost();
      DropHost();
    }
  }
  if (Host >= 0) {
    ::close(incoming);
    return;
  }
  Host = incoming;
}

bool TUsbBrick::ReadHost() {
  uint8_t chunk[kReadChunk];
  const ssize_t got = ::recv(Host, chunk, sizeof chunk, 0);
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  if (got == 0) return false;
  std::lock_guard<std::mutex> lock(Mutex);
  CatchUp();
  Brick.Receive(chunk, static_cast<size_t>(got));
  // A tower that died with these bytes is gone from the bus.
  if (Brick.Faults.GoneAfterBytes && *Brick.Faults.GoneAfterBytes == 0) Unplugged = true;
  return true;
}

// The brick's bytes whose time has come join the packet being gathered.
void TUsbBrick::Gather() {
  TBytes out;
  {
    std::lock_guard<std::mutex> lock(Mutex);
    CatchUp();
    out = Brick.TakeOutput();
  }
  if (out.empty()) return;
  if (Host < 0) return;  // nobody has the tower open: what it hears is lost
  const size_t room = kPacketLimit - std::min(kPacketLimit, Gathered.size());
  Gathered.insert(Gathered.end(), out.begin(), out.begin() + static_cast<long>(std::min(room, out.size())));
  LastByteAt = Wall();
}

void TUsbBrick::SendPacket() {
  if (Host >= 0 && ::send(Host, Gathered.data(), Gathered.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) DropHost();
  Gathered.clear();
}

void TUsbBrick::DropHost() {
  CloseFd(Host);
  Gathered.clear();
}
