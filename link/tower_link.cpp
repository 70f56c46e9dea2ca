#include "link/tower_link.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSerialPort>
#include <algorithm>

#include "link/serial_ports.h"

// Every frame in and out as hex; enable with QT_LOGGING_RULES="kelvaro.tower.debug=true".
Q_LOGGING_CATEGORY(lcTower, "kelvaro.tower", QtWarningMsg)

namespace {

using Clock = std::chrono::steady_clock;

const TBytes kWakeByte = {0xFF};
const TBytes kProbe = {0x10, 0xFE, 0x10, 0xFE};

bool StartsWith(const TBytes& data, const TBytes& prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

bool Contains(const TBytes& data, const TBytes& part) {
  return std::search(data.begin(), data.end(), part.begin(), part.end()) != data.end();
}

// Errors after which the device is gone: a pulled-out adapter, a vanished terminal.
bool IsLoss(QSerialPort::SerialPortError error) {
  return error == QSerialPort::ResourceError || error == QSerialPort::ReadError || error == QSerialPort::WriteError;
}

QString OpenFailure(const QString& device, QSerialPort::SerialPortError error, const QString& reason) {
  if (error == QSerialPort::PermissionError) return PermissionAdvice(device);
  if (error == QSerialPort::DeviceNotFoundError) return QStringLiteral("%1: no such device.").arg(device);
  return QStringLiteral("%1: %2").arg(device, reason);
}

}  // namespace

std::chrono::milliseconds WireTime(size_t bytes) {
  return std::chrono::ceil<std::chrono::milliseconds>(TTowerLink::kByteTime * static_cast<long long>(bytes));
}

TTowerLink::TTowerLink() = default;

TTowerLink::~TTowerLink() { Close(); }

bool TTowerLink::Open(const QString& device) {
  Close();
  DevicePath = device;
  auto port = std::make_unique<QSerialPort>();
  port->setPortName(device);
  if (!port->open(QIODevice::ReadWrite)) {
    LastDiagnostic = OpenFailure(device, port->error(), port->errorString());
    return false;
  }
  const bool settled = port->setBaudRate(2400) && port->setDataBits(QSerialPort::Data8) &&
                       port->setParity(QSerialPort::OddParity) && port->setStopBits(QSerialPort::OneStop) &&
                       port->setFlowControl(QSerialPort::NoFlowControl);
  if (!settled) {
    LastDiagnostic = QStringLiteral("%1 does not accept 2400 baud, 8 data bits, odd parity: %2")
                         .arg(device, port->errorString());
    return false;
  }
  port->clear(QSerialPort::Input);
  Port = std::move(port);
  WatchForLoss();
  Toggle.Reset();
  LastTraffic = Clock::time_point{};  // a fresh line: the tower may be asleep
  LastDiagnostic.clear();
  return true;
}

void TTowerLink::Close() {
  if (!Port) return;
  Port->close();
  Port.reset();
}

bool TTowerLink::IsOpen() const { return Port != nullptr; }

// Between calls the event loop watches the open port, and a device lost then would raise read
// errors for as long as the port stays open: it is closed at the first one. The signal is queued,
// so that a loss during a call is left to CheckLost and the port is never closed under Qt's feet.
void TTowerLink::WatchForLoss() {
  QSerialPort* watched = Port.get();
  QObject::connect(
      watched, &QSerialPort::errorOccurred, watched,
      [this, watched](QSerialPort::SerialPortError error) {
        if (Port.get() != watched || !IsLoss(error)) return;
        LastDiagnostic = QStringLiteral("The tower's port %1 was lost (%2).").arg(DevicePath, watched->errorString());
        Port.release();
        watched->close();
        QCoreApplication::removePostedEvents(watched, QEvent::MetaCall);  // later reports of the same loss
        watched->deleteLater();
      },
      Qt::QueuedConnection);
}

// A pulled-out adapter shows as a resource error, a vanished pty peer as a flood of read errors:
// either way the port is closed at once so that nothing spins on it.
bool TTowerLink::CheckLost() {
  const QSerialPort::SerialPortError error = Port->error();
  if (IsLoss(error)) {
    LastDiagnostic = QStringLiteral("The tower's port %1 was lost (%2).").arg(DevicePath, Port->errorString());
    Close();
    return true;
  }
  if (error != QSerialPort::NoError) Port->clearError();
  return false;
}

TReply TTowerLink::Fail(TLinkResult result, const QString& why) {
  if (!why.isEmpty()) LastDiagnostic = why;
  return {result, {}};
}

bool TTowerLink::Write(const TBytes& bytes) {
  qCDebug(lcTower) << "->" << RcxFrame::HexBytes(bytes).c_str();
  const qint64 written = Port->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  if (written != static_cast<qint64>(bytes.size()) && CheckLost()) return false;
  Port->waitForBytesWritten(static_cast<int>((WireTime(bytes.size()) + kEchoSlack).count()));
  if (CheckLost()) return false;
  Totals.BytesWritten += static_cast<long long>(bytes.size());
  LastTraffic = Clock::now();
  return true;
}

template <typename TEnough>
bool TTowerLink::ReadUntil(TBytes& into, Clock::time_point deadline, TEnough enough) {
  for (;;) {
    if (Port->bytesAvailable() > 0) {
      const QByteArray got = Port->readAll();
      into.insert(into.end(), got.begin(), got.end());
      Totals.BytesRead += got.size();
      LastTraffic = Clock::now();
      if (enough(into)) return true;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return true;
    if (!Port->waitForReadyRead(static_cast<int>(left.count())) && CheckLost()) return false;
  }
}

void TTowerLink::Flush() {
  Port->clear(QSerialPort::Input);
  const QByteArray stale = Port->readAll();
  Totals.BytesRead += stale.size();
}

void TTowerLink::WakeIfIdle() {
  if (Clock::now() - LastTraffic >= kTowerSleepsAfter) WakeUp(kCablingBudget);
}

bool TTowerLink::WakeUp(TDuration budget) {
  if (!IsOpen()) {
    LastDiagnostic = QStringLiteral("The tower's port is not open.");
    return false;
  }
  Flush();
  if (!Write(kWakeByte)) return false;
  const Clock::time_point end = Clock::now() + budget;
  TBytes heard;
  while (Clock::now() < end) {
    if (!Write(kProbe)) return false;
    const Clock::time_point deadline = std::min(end, Clock::now() + WireTime(kProbe.size()) + kProbeTimeout);
    if (!ReadUntil(heard, deadline, [](const TBytes& data) { return Contains(data, kProbe); })) return false;
    if (Contains(heard, kProbe)) {
      LastDiagnostic.clear();
      return true;
    }
  }
  LastDiagnostic = heard.empty()
                       ? QStringLiteral("Tower not responding on %1: is the tower connected, switched on, "
                                        "and its battery good?").arg(DevicePath)
                       : QStringLiteral("Bad IR link on %1: the tower's echo comes back garbled.").arg(DevicePath);
  return false;
}

bool TTowerLink::EchoesExactly(TBytes body) {
  if (!IsOpen()) return false;
  WakeIfIdle();
  if (!IsOpen()) return false;
  Flush();
  Toggle.Apply(body);
  const TBytes packet = RcxFrame::EncodePacket(body);
  if (!Write(packet)) return false;
  TBytes heard;
  const Clock::time_point deadline = Clock::now() + WireTime(packet.size()) + kEchoSlack;
  if (!ReadUntil(heard, deadline, [&](const TBytes& data) { return data.size() >= packet.size(); })) return false;
  if (!heard.empty() && !LetAnswerPass(packet, body, heard)) return false;
  if (StartsWith(heard, packet)) {
    LastDiagnostic.clear();
    return true;
  }
  LastDiagnostic = heard.empty() ? QStringLiteral("No echo from the tower on %1.").arg(DevicePath)
                                 : QStringLiteral("The tower's echo on %1 came back garbled: IR disturbed, "
                                                  "or a weak tower battery.").arg(DevicePath);
  return false;
}

// A brick that understood the packet answers it. The IR link carries one side at a time, so the
// answer is awaited (briefly, when none comes) before the next request may go out over it.
bool TTowerLink::LetAnswerPass(const TBytes& packet, const TBytes& body, TBytes& heard) {
  const RcxFrame::TReplyLength length = RcxFrame::ReplyLengthFor(body);
  if (!length.Answered) return true;
  const auto answered = [&](const TBytes& data) {
    const size_t skip = StartsWith(data, packet) ? packet.size() : 0;
    return RcxFrame::ScanReply(data.data() + skip, data.size() - skip, body).Found;
  };
  if (answered(heard)) return true;
  const Clock::time_point deadline =
      Clock::now() + WireTime(RcxFrame::PacketSize(1 + length.Payload)) + kEchoSlack;
  return ReadUntil(heard, deadline, answered);
}

bool TTowerLink::Attempt(const TBytes& packet, const TBytes& body, TDuration replyTimeout, TAttempt& result) {
  ++Totals.Attempts;
  if (!Write(packet)) return false;
  const size_t replySize = RcxFrame::PacketSize(1 + RcxFrame::ReplyLengthFor(body).Payload);
  const Clock::time_point deadline = Clock::now() + WireTime(packet.size() + replySize) + replyTimeout;
  RcxFrame::TReplyScan scan;
  TBytes heard;
  // The echo is dropped when it came back whole; otherwise the scan skips it like other traffic.
  const auto replied = [&](const TBytes& data) {
    const size_t skip = StartsWith(data, packet) ? packet.size() : 0;
    scan = RcxFrame::ScanReply(data.data() + skip, data.size() - skip, body);
    return scan.Found;
  };
  if (!ReadUntil(heard, deadline, replied)) return false;
  result.Found = scan.Found;
  if (scan.Found) result.Payload.assign(scan.Body.begin() + 1, scan.Body.end());
  result.Echo = heard.empty() ? TEcho::Missing : StartsWith(heard, packet) ? TEcho::Exact : TEcho::Garbled;
  if (scan.Found) qCDebug(lcTower) << "<-" << RcxFrame::HexBytes(scan.Body).c_str();
  return true;
}

TReply TTowerLink::Request(TBytes body, int attempts, TDuration replyTimeout) {
  if (!IsOpen()) return Fail(TLinkResult::NotOpen, QStringLiteral("The tower's port is not open."));
  WakeIfIdle();
  if (!IsOpen()) return Fail(TLinkResult::Lost, {});
  Flush();
  Toggle.Apply(body);
  const TBytes packet = RcxFrame::EncodePacket(body);
  ++Totals.Requests;
  TEcho echo = TEcho::Missing;
  for (int i = 0; i < std::max(1, attempts); ++i) {
    TAttempt attempt;
    if (!Attempt(packet, body, replyTimeout, attempt)) return Fail(TLinkResult::Lost, {});
    if (attempt.Found) {
      LastDiagnostic.clear();
      return {TLinkResult::Ok, std::move(attempt.Payload)};
    }
    // Nothing at all came back: no tower on this line, and resending will not bring one.
    if (attempt.Echo == TEcho::Missing)
      return Fail(TLinkResult::NoTower, QStringLiteral("No echo from the tower on %1: is the tower connected "
                                                       "and switched on?").arg(DevicePath));
    echo = attempt.Echo;
  }
  if (echo == TEcho::Garbled)
    return Fail(TLinkResult::BadEcho, QStringLiteral("Bad IR link on %1: the tower's echo came back garbled "
                                                     "and the RCX did not answer.").arg(DevicePath));
  return Fail(TLinkResult::NoReply, QStringLiteral("The RCX did not answer on %1: is it switched on and in "
                                                   "front of the tower?").arg(DevicePath));
}

bool TTowerLink::Send(TBytes body) {
  if (!IsOpen()) return false;
  WakeIfIdle();
  if (!IsOpen()) return false;
  Flush();
  const TBytes packet = RcxFrame::EncodePacket(body);
  if (!Write(packet)) return false;
  TBytes heard;
  const Clock::time_point deadline = Clock::now() + WireTime(packet.size()) + kEchoSlack;
  if (!ReadUntil(heard, deadline, [&](const TBytes& data) { return data.size() >= packet.size(); })) return false;
  if (StartsWith(heard, packet)) return true;
  LastDiagnostic = QStringLiteral("No clean echo from the tower on %1.").arg(DevicePath);
  return false;
}
