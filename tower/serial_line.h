#pragma once
// The serial tower's line: a tty at 2400 baud, 8 data bits, odd parity, 1 stop bit, raw, no flow
// control. The tower echoes every byte it sends. A device that goes away (adapter pulled out,
// terminal gone) closes the line at the first error, whether a call is under way or not.

#include <memory>

#include "tower/tower_line.h"

class QSerialPort;

class TSerialLine : public TTowerLine {
 public:
  TSerialLine();
  ~TSerialLine() override;

  bool Open(const QString& device) override;
  void Close() override;
  bool IsOpen() const override { return Port != nullptr; }
  bool Echoes() const override { return true; }
  bool Write(const TBytes& bytes) override;
  TLineRead Read(TBytes& into, std::chrono::milliseconds timeout) override;
  void Flush() override;
  QString Diagnostic() const override { return LastDiagnostic; }

 private:
  void WatchForLoss();
  bool CheckLost();
  bool Fail(const QString& why);

  std::unique_ptr<QSerialPort> Port;  // the open line, or null
  QString Device;                     // device of the last Open
  QString LastDiagnostic;             // reason of the last failure
};
