#pragma once
// The brick's opcodes and argument codes the tower driver sends, and the byte helpers of its
// requests; shared by the driver's files only.

#include <QString>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "tower/rcx_frame.h"

namespace TowerCodes {

// The brick's opcodes for the control's operations (plain forms; the link toggles them).
namespace Op {
constexpr uint8_t Alive = 0x10, Poll = 0x12, SetPower = 0x13, SetVar = 0x14, PlayTone = 0x23, SetWatch = 0x22;
constexpr uint8_t Outputs = 0x21, Direction = 0xE1, SumVar = 0x24, StartTaskDownload = 0x25, Battery = 0x30;
constexpr uint8_t TxPower = 0x31, SensorType = 0x32, Display = 0x33, SubVar = 0x34, StartSubDownload = 0x35;
constexpr uint8_t DeleteAllTasks = 0x40, SensorMode = 0x42, Wait = 0x43, DivVar = 0x44, Transfer = 0x45;
constexpr uint8_t StopAllTasks = 0x50, SystemSound = 0x51, SetDatalog = 0x52, MulVar = 0x54, DeleteTask = 0x61;
constexpr uint8_t DatalogNext = 0x62, SgnVar = 0x64, DeleteAllSubs = 0x70, StartTask = 0x71, AbsVar = 0x74;
constexpr uint8_t StopTask = 0x81, AndVar = 0x84, SelectPrgm = 0x91, OrVar = 0x94, ClearTimer = 0xA1;
constexpr uint8_t Upload = 0xA4, PowerDown = 0xB1, ProgramMessage = 0xB2, DeleteSub = 0xC1;
constexpr uint8_t ClearSensor = 0xD1, Message = 0xF7, MemoryMap = 0x20;
}  // namespace Op

constexpr int kVar = 0, kTimer = 1, kCon = 2, kRan = 4, kSenVal = 9, kWatch = 14;
constexpr uint8_t kOn = 0x80, kOff = 0x40, kForward = 0x80, kFlip = 0x40;

inline uint8_t Low(int value) { return static_cast<uint8_t>(value & 0xFF); }
inline uint8_t High(int value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }
inline int16_t Word(const TBytes& bytes, size_t at) {
  return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline bool OneOf(int value, std::initializer_list<int> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

inline bool Within(int value, int low, int high) { return value >= low && value <= high; }

// "0", "02", "012": each digit names output A, B or C. Anything else names no output.
inline std::optional<uint8_t> OutputMask(const QString& motors) {
  uint8_t mask = 0;
  for (const QChar digit : motors) {
    if (digit < QLatin1Char('0') || digit > QLatin1Char('2')) return std::nullopt;
    mask |= static_cast<uint8_t>(1 << (digit.unicode() - '0'));
  }
  if (mask == 0) return std::nullopt;
  return mask;
}

}  // namespace TowerCodes
