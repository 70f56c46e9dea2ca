#include "sim/sim_sensors.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace SensorRules {

namespace {

constexpr uint8_t kModeBits = 0xE0, kSlopeBits = 0x1F;
constexpr int kMaxRaw = 1023;

// The ROM's percent: 100 below kFullPercentBelow, else (1023 - raw) * 25 / 156, which gives 101 at
// raw 391 and 392; the brick does so, and so does its simulation.
constexpr int kFullPercentBelow = 391;

// The ROM's temperature, in tenths of a degree Celsius: (raw * Slope + Offset) / 100 on each segment
// of the raw range; outside the range the brick reports kOutOfRange.
struct TTemperatureSegment {
  int From;  // the segment's first raw value; it runs up to the next segment's
  int Slope;
  int Offset;
};
constexpr TTemperatureSegment kTemperatureSegments[] = {
    {290, -261, 145200}, {340, -194, 123000}, {390, -144, 103500}, {478, -123, 93600},
    {520, -107, 85200},  {790, -134, 106600}, {886, -175, 142600},
};
constexpr int kTemperatureFrom = 290, kTemperatureTo = 927;  // the raw values that give a temperature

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
  if (raw < kFullPercentBelow) return 100;
  return static_cast<int16_t>((kMaxRaw - std::min<int>(raw, kMaxRaw)) * 25 / 156);
}

int16_t TenthsCelsius(uint16_t raw) {
  if (raw < kTemperatureFrom || raw > kTemperatureTo) return kOutOfRange;
  const TTemperatureSegment* segment = std::begin(kTemperatureSegments);
  while (segment + 1 != std::end(kTemperatureSegments) && raw >= (segment + 1)->From) ++segment;
  return static_cast<int16_t>((raw * segment->Slope + segment->Offset) / 100);
}

int16_t TenthsFahrenheit(uint16_t raw) {
  const int16_t celsius = TenthsCelsius(raw);
  return celsius == kOutOfRange ? kOutOfRange : static_cast<int16_t>(celsius * 18 / 10 + 320);
}

// The raw value nearest above whose percentage is `percent`: the percent rule rounds it back.
uint16_t RawOfPercent(int percent) {
  return static_cast<uint16_t>(kMaxRaw - (std::clamp(percent, 0, 100) * 156 + 24) / 25);
}

// The raw value whose temperature is nearest to `celsius` whole degrees, within the sensor's range.
uint16_t RawOfCelsius(int celsius) {
  const auto distance = [celsius](int raw) {
    return std::abs(TenthsCelsius(static_cast<uint16_t>(raw)) - celsius * 10);
  };
  int best = kTemperatureFrom, bestDistance = distance(best);
  for (int raw = kTemperatureFrom + 1; raw <= kTemperatureTo; ++raw) {
    const int d = distance(raw);
    if (d < bestDistance) {
      best = raw;
      bestDistance = d;
    }
  }
  return static_cast<uint16_t>(best);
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
