#pragma once
// One line to a tower: the serial tower on a tty, or the USB tower's character device. The
// exchange with the brick (tower_link) is the same over both; only the serial tower echoes.

#include <QString>
#include <chrono>
#include <memory>

#include "tower/byte_time.h"
#include "tower/rcx_frame.h"

enum class TLineRead {
  Data,     // bytes were appended
  Timeout,  // nothing arrived in time
  Lost,     // the device went away; the line is closed
};

class TTowerLine {
 public:
  virtual ~TTowerLine() = default;
  // Opens the device ready for the tower; false with the system's reason in Diagnostic().
  virtual bool Open(const QString& device) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // True when the tower sends every byte written back to the host (the serial tower does).
  virtual bool Echoes() const = 0;
  // Writes every byte and waits until they have left the host; false, with the reason, otherwise.
  virtual bool Write(const TBytes& bytes) = 0;
  // Appends what arrives within `timeout`, returning as soon as some bytes came.
  virtual TLineRead Read(TBytes& into, std::chrono::milliseconds timeout) = 0;
  // Drops input not yet read.
  virtual void Flush() = 0;
  // Why the last operation failed, for the user to mend the set-up; "" after success.
  virtual QString Diagnostic() const = 0;
};

// The line for a device: a USB tower's node gets the USB line, any other device the serial line.
std::unique_ptr<TTowerLine> MakeTowerLine(const QString& device);
