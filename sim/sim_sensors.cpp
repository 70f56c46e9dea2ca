#include "sim/sim_sensors.h"

#include <algorithm>

namespace SensorRules {

namespace {

constexpr uint8_t kModeBits = 0xE0, kSlopeBits = 0x1F;
constexpr int kCelsiusZeroRaw = 785;  // raw value at 0 degrees Celsius; 8 raw steps a degree

bool NextBoolean(const TSensorReading& reading, uint8_t slope, uint16_t raw) {
  if (slope == 0) {
    if (raw < kBoolOnBelow) return true;
    if (raw > kBoolOffAbove) return false;
    return reading.Boolean;
  }
  // With a slope the boolean follows quick changes: a drop by more than the slope is true, a rise
  // by more than it false.
  const int change = int{raw} - int{reading.Raw};
  if (change < -int{slope}) return true;
  if (change > int{slope}) return false;
  return reading.Boolean;
}

}  // namespace

int16_t Percent(uint16_t raw) {
  return static_cast<int16_t>(std::clamp(146 - raw / 7, 0, 100));
}

int16_t TenthsCelsius(uint16_t raw) {
  return static_cast<int16_t>((kCelsiusZeroRaw - int{raw}) * 10 / 8);
}

int16_t TenthsFahrenheit(uint16_t raw) {
  return static_cast<int16_t>(TenthsCelsius(raw) * 9 / 5 + 320);
}

uint16_t RawOfPercent(int percent) {
  return static_cast<uint16_t>(std::clamp((146 - std::clamp(percent, 0, 100)) * 7 + 3, 0, 1023));
}

uint16_t RawOfCelsius(int celsius) {
  return static_cast<uint16_t>(std::clamp(kCelsiusZeroRaw - celsius * 8, 0, 1023));
}

void TakeRaw(TSensorReading& reading, uint8_t mode, uint16_t raw) {
  raw = std::min<uint16_t>(raw, 1023);
  const bool before = reading.Boolean;
  const bool after = NextBoolean(reading, mode & kSlopeBits, raw);
  reading.Raw = raw;
  reading.Boolean = after;
  if (before == after) return;
  const uint8_t counting = mode & kModeBits;
  if (counting == kEdgeMode || (counting == kPulseMode && !after)) ++reading.Count;
}

void Turn(TSensorReading& reading, int steps) {
  reading.Count = static_cast<int16_t>(reading.Count + steps);
}

int16_t Value(const TSensorReading& reading, uint8_t type, uint8_t mode) {
  switch (mode & kModeBits) {
    case kRawMode: return static_cast<int16_t>(reading.Raw);
    case kBoolMode: return reading.Boolean ? 1 : 0;
    case kEdgeMode:
    case kPulseMode: return reading.Count;
    case kPercentMode: return Percent(reading.Raw);
    case kCelsiusMode: return TenthsCelsius(reading.Raw);
    case kFahrenheitMode: return TenthsFahrenheit(reading.Raw);
    default: return type == kRotationSensor ? reading.Count : 0;  // angle
  }
}

}  // namespace SensorRules
