#include "tower/usb_tower_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QLoggingCategory>
#include <cerrno>
#include <cstring>

#include "tower/serial_ports.h"

namespace {

// Every packet in and out as hex; enable with QT_LOGGING_RULES="kelvaro.tower.usb.debug=true".
Q_LOGGING_CATEGORY(lcUsbTower, "kelvaro.tower.usb", QtWarningMsg)

using Clock = std::chrono::steady_clock;

constexpr int kMostStalePackets = 64;                 // bounds a flush of a chattering beam
constexpr short kTrouble = POLLERR | POLLHUP | POLLNVAL;

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Errors after which the device is gone: unplugged, or the peer of the socket closed it.
bool IsLoss(int error) {
  return error == ENODEV || error == ENXIO || error == EPIPE || error == ECONNRESET || error == ENOTCONN ||
         error == EIO || error == EBADF;
}

}  // namespace

TUsbTowerLine::~TUsbTowerLine() { Close(); }

QString TUsbTowerLine::OpenFailure(const QString& device, int error) {
  switch (error) {
    case EACCES:
    case EPERM: return UsbPermissionAdvice(device);
    case ENOENT: return QStringLiteral("%1: no such device.").arg(device);
    case ENODEV:
    case ENXIO: return QStringLiteral("%1: no USB tower is plugged in behind this device.").arg(device);
    case EBUSY:
    case EWOULDBLOCK: return QStringLiteral("%1 is in use by another program.").arg(device);
    case ECONNREFUSED: return QStringLiteral("%1: nothing serves this socket (%2).").arg(device, SystemText(error));
    default: return QStringLiteral("%1: %2").arg(device, SystemText(error));
  }
}

bool TUsbTowerLine::Open(const QString& device) {
  Close();
  DevicePath = device;
  if (const QString console = ConsoleRefusal(device); !console.isEmpty()) {
    LastDiagnostic = console;
    return false;
  }
  const QByteArray path = QFile::encodeName(device);
  struct stat status {};
  const bool socket = ::stat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
  if (!(socket ? OpenSocket(path) : OpenNode(path))) return false;
  LastDiagnostic.clear();
  return true;
}

// The driver itself refuses a second open (EBUSY); the lock keeps two of our own programs apart
// should a driver not.
bool TUsbTowerLine::OpenNode(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    LastDiagnostic = OpenFailure(DevicePath, errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    LastDiagnostic = OpenFailure(DevicePath, errno);
    ::close(fd);
    return false;
  }
  Fd = fd;
  return true;
}

bool TUsbTowerLine::OpenSocket(const QByteArray& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (static_cast<size_t>(path.size()) >= sizeof address.sun_path) {
    LastDiagnostic = QStringLiteral("%1: the path is too long for a socket.").arg(DevicePath);
    return false;
  }
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    LastDiagnostic = OpenFailure(DevicePath, errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  Fd = fd;
  return true;
}

void TUsbTowerLine::Close() {
  if (Fd < 0) return;
  ::close(Fd);
  Fd = -1;
}

void TUsbTowerLine::Lose(int error) {
  LastDiagnostic = error == 0 ? QStringLiteral("The USB tower %1 went away (the other side closed it: "
                                               "in use by another program, or stopped).").arg(DevicePath)
                              : QStringLiteral("The USB tower %1 was lost (%2).").arg(DevicePath, SystemText(error));
  Close();
}

// Waits until the line is ready for `events`; false at the deadline or when poll() itself fails.
bool TUsbTowerLine::WaitFor(short events, Clock::time_point deadline, short& happened) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd watched{Fd, events, 0};
    const int ready = ::poll(&watched, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready > 0) {
      happened = watched.revents;
      return true;
    }
    if (ready == 0) return false;
    if (errno != EINTR) {
      happened = POLLERR;
      return true;
    }
  }
}

bool TUsbTowerLine::Write(const TBytes& bytes) {
  if (!IsOpen()) {
    // A line lost on the way keeps saying why.
    if (LastDiagnostic.isEmpty()) LastDiagnostic = QStringLiteral("The tower's device is not open.");
    return false;
  }
  qCDebug(lcUsbTower) << "usb ->" << RcxFrame::HexBytes(bytes).c_str();
  // A write waits while the previous one is still going out, which takes up to its wire time.
  const Clock::time_point deadline = Clock::now() + kLineByteTime * (bytes.size() + kMostPerWrite) + kWriteSlack;
  size_t done = 0;
  short happened = 0;
  while (done < bytes.size()) {
    const size_t chunk = std::min(kMostPerWrite, bytes.size() - done);
    const ssize_t put = ::send(Fd, bytes.data() + done, chunk, MSG_NOSIGNAL);
    if (put < 0 && errno == ENOTSOCK) {
      const ssize_t written = ::write(Fd, bytes.data() + done, chunk);
      if (written >= 0) {
        done += static_cast<size_t>(written);
        continue;
      }
    } else if (put >= 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    const int error = errno == EAGAIN && (happened & kTrouble) ? ENODEV : errno;
    if (error == EINTR) continue;
    if (error != EAGAIN) {
      if (IsLoss(error)) Lose(error);
      else
        LastDiagnostic = QStringLiteral("Writing to the USB tower %1 failed (%2).").arg(DevicePath, SystemText(error));
      return false;
    }
    if (!WaitFor(POLLOUT, deadline, happened)) {
      LastDiagnostic = QStringLiteral("The USB tower %1 did not take the bytes in time: %2 of %3 were sent.")
                           .arg(DevicePath).arg(done).arg(bytes.size());
      return false;
    }
  }
  LastDiagnostic.clear();
  return true;
}

TLineRead TUsbTowerLine::Read(TBytes& into, std::chrono::milliseconds timeout) {
  if (!IsOpen()) return TLineRead::Lost;
  const Clock::time_point deadline = Clock::now() + timeout;
  uint8_t packet[kPacketBuffer];
  short happened = 0;
  for (;;) {
    const ssize_t got = ::read(Fd, packet, sizeof packet);
    if (got > 0) {
      into.insert(into.end(), packet, packet + got);
      qCDebug(lcUsbTower) << "usb <-" << RcxFrame::HexBytes(TBytes(packet, packet + got)).c_str();
      return TLineRead::Data;
    }
    const int error = got == 0 ? 0 : errno;
    // Nothing yet: the driver says so at once (non-blocking) or after its own wait.
    // A device in trouble with nothing to read is gone, however its read puts it.
    if (got < 0 && (error == EAGAIN || error == ETIMEDOUT || error == EINTR) && !(happened & kTrouble)) {
      if (!WaitFor(POLLIN, deadline, happened)) return TLineRead::Timeout;
      continue;
    }
    Lose(error == EAGAIN || error == ETIMEDOUT || error == EINTR ? ENODEV : error);
    return TLineRead::Lost;
  }
}

void TUsbTowerLine::Flush() {
  if (!IsOpen()) return;
  uint8_t packet[kPacketBuffer];
  for (int i = 0; i < kMostStalePackets; ++i) {
    const ssize_t got = ::read(Fd, packet, sizeof packet);
    if (got > 0) continue;
    if (got < 0 && (errno == EAGAIN || errno == ETIMEDOUT)) return;
    if (got < 0 && errno == EINTR) continue;
    Lose(got == 0 ? 0 : errno);
    return;
  }
}
