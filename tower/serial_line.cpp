#include "tower/serial_line.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include "tower/serial_ports.h"

namespace {

constexpr std::chrono::milliseconds kWriteSlack{100};  // the bytes leave later than their wire time

// Errors after which the device is gone: a pulled-out adapter, a vanished terminal.
bool IsLoss(QSerialPort::SerialPortError error) {
  return error == QSerialPort::ResourceError || error == QSerialPort::ReadError || error == QSerialPort::WriteError;
}

QString OpenFailure(const QString& device, QSerialPort::SerialPortError error, const QString& reason) {
  if (error == QSerialPort::PermissionError) return PermissionAdvice(device);
  if (error == QSerialPort::DeviceNotFoundError) return QStringLiteral("%1: no such device.").arg(device);
  return QStringLiteral("%1: %2").arg(device, reason);
}

// A pseudo-terminal carries no parity: asked for odd parity it keeps the parity-odd bit and drops
// the enable bit. Set again over such a state (a host killed before it could restore the line
// leaves it behind), the request is refused as an invalid argument although the line is as good
// as it gets; such a terminal is taken as it is.
constexpr unsigned kPtySlaveMajorFirst = 136, kPtySlaveMajorLast = 143;

bool IsPseudoTerminal(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const unsigned major = ::major(info.st_rdev);
  return major >= kPtySlaveMajorFirst && major <= kPtySlaveMajorLast;
}

bool OddParityAsPtyKeepsIt(QSerialPort& port) {
  termios settings {};
  if (!IsPseudoTerminal(static_cast<int>(port.handle())) ||
      ::tcgetattr(static_cast<int>(port.handle()), &settings) != 0)
    return false;
  return (settings.c_cflag & PARODD) && !(settings.c_cflag & PARENB);
}

bool SetOddParity(QSerialPort& port) {
  if (port.setParity(QSerialPort::OddParity)) return true;
  if (!OddParityAsPtyKeepsIt(port)) return false;
  port.clearError();
  return true;
}

QString LossText(const QString& device, const QString& reason) {
  return QStringLiteral("The tower's port %1 was lost (%2).").arg(device, reason);
}

}  // namespace

TSerialLine::TSerialLine() = default;

TSerialLine::~TSerialLine() { Close(); }

bool TSerialLine::Open(const QString& device) {
  Close();
  Device = device;
  auto port = std::make_unique<QSerialPort>();
  port->setPortName(device);
  if (!port->open(QIODevice::ReadWrite)) return Fail(OpenFailure(device, port->error(), port->errorString()));
  const bool settled = port->setBaudRate(2400) && port->setDataBits(QSerialPort::Data8) &&
                       SetOddParity(*port) && port->setStopBits(QSerialPort::OneStop) &&
                       port->setFlowControl(QSerialPort::NoFlowControl);
  if (!settled)
    return Fail(QStringLiteral("%1 does not accept 2400 baud, 8 data bits, odd parity: %2")
                    .arg(device, port->errorString()));
  port->clear(QSerialPort::Input);
  Port = std::move(port);
  WatchForLoss();
  LastDiagnostic.clear();
  return true;
}

void TSerialLine::Close() {
  if (!Port) return;
  Port->close();
  Port.reset();
}

bool TSerialLine::Fail(const QString& why) {
  LastDiagnostic = why;
  return false;
}

// Between calls the event loop watches the open port, and a device lost then would raise read
// errors for as long as the port stays open: it is closed at the first one. The signal is queued,
// so that a loss during a call is left to CheckLost and the port is never closed under Qt's feet.
void TSerialLine::WatchForLoss() {
  QSerialPort* watched = Port.get();
  QObject::connect(
      watched, &QSerialPort::errorOccurred, watched,
      [this, watched](QSerialPort::SerialPortError error) {
        if (Port.get() != watched || !IsLoss(error)) return;
        LastDiagnostic = LossText(Device, watched->errorString());
        Port.release();
        watched->close();
        QCoreApplication::removePostedEvents(watched, QEvent::MetaCall);  // later reports of the same loss
        watched->deleteLater();
      },
      Qt::QueuedConnection);
}

// A pulled-out adapter shows as a resource error, a vanished pty peer as a flood of read errors:
// either way the port is closed at once so that nothing spins on it.
bool TSerialLine::CheckLost() {
  const QSerialPort::SerialPortError error = Port->error();
  if (IsLoss(error)) {
    LastDiagnostic = LossText(Device, Port->errorString());
    Close();
    return true;
  }
  if (error != QSerialPort::NoError) Port->clearError();
  return false;
}

bool TSerialLine::Write(const TBytes& bytes) {
  if (!Port) return Fail(QStringLiteral("The tower's port is not open."));
  const qint64 size = static_cast<qint64>(bytes.size());
  const qint64 written = Port->write(reinterpret_cast<const char*>(bytes.data()), size);
  if (written != size) {
    const QString reason = Port->errorString();
    if (CheckLost()) return false;
    return Fail(QStringLiteral("Only %1 of %2 bytes could be written to the tower on %3 (%4).")
                    .arg(std::max<qint64>(written, 0)).arg(size).arg(Device, reason));
  }
  const auto wire = std::chrono::ceil<std::chrono::milliseconds>(kLineByteTime * size) + kWriteSlack;
  if (Port->bytesToWrite() > 0 && !Port->waitForBytesWritten(static_cast<int>(wire.count())) &&
      Port->bytesToWrite() > 0) {
    const QString reason = Port->errorString();
    if (CheckLost()) return false;
    return Fail(QStringLiteral("The bytes for the tower did not leave %1 in time (%2).").arg(Device, reason));
  }
  if (CheckLost()) return false;
  return true;
}

TLineRead TSerialLine::Read(TBytes& into, std::chrono::milliseconds timeout) {
  if (!Port) return TLineRead::Lost;
  if (Port->bytesAvailable() == 0 &&
      !Port->waitForReadyRead(static_cast<int>(std::max<long long>(timeout.count(), 0)))) {
    if (CheckLost()) return TLineRead::Lost;
    if (Port->bytesAvailable() == 0) return TLineRead::Timeout;
  }
  const QByteArray got = Port->readAll();
  if (got.isEmpty()) return CheckLost() ? TLineRead::Lost : TLineRead::Timeout;
  into.insert(into.end(), got.begin(), got.end());
  return TLineRead::Data;
}

void TSerialLine::Flush() {
  if (!Port) return;
  Port->clear(QSerialPort::Input);
  Port->readAll();
}
