#pragma once
// The line to a USB IR tower through the kernel's character device (/dev/usb/...). It is not a
// tty: no baud rate, parity or flush calls. The node is opened for this program alone, every
// read returns one packet as the driver gathered it, and the tower does not echo. A device that
// goes away (ENODEV) loses the line. A Unix packet socket in its place is served the same way;
// the simulated brick stands in for a tower through one.

#include "tower/tower_line.h"

class TUsbTowerLine : public TTowerLine {
 public:
  static constexpr size_t kMostPerWrite = 480;    // what one write() of the driver takes
  static constexpr size_t kPacketBuffer = 512;    // room for the driver's largest packet
  static constexpr std::chrono::milliseconds kWriteSlack{500};  // beyond the bytes' wire time

  TUsbTowerLine() = default;
  TUsbTowerLine(const TUsbTowerLine&) = delete;
  TUsbTowerLine& operator=(const TUsbTowerLine&) = delete;
  ~TUsbTowerLine() override;

  bool Open(const QString& device) override;
  void Close() override;
  bool IsOpen() const override { return Fd >= 0; }
  bool Echoes() const override { return false; }
  bool Write(const TBytes& bytes) override;
  TLineRead Read(TBytes& into, std::chrono::milliseconds timeout) override;
  void Flush() override;
  QString Diagnostic() const override { return LastDiagnostic; }

  // What to tell the user when opening the device failed with this errno.
  static QString OpenFailure(const QString& device, int error);

 private:
  bool OpenNode(const QByteArray& path);
  bool OpenSocket(const QByteArray& path);
  bool WaitFor(short events, std::chrono::steady_clock::time_point deadline, short& happened);
  void Lose(int error);

  int Fd = -1;              // the open device or socket, non-blocking
  QString DevicePath;       // device of the last Open
  QString LastDiagnostic;   // reason of the last failure
};
