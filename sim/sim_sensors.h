#pragma once
// How the simulated brick turns what is on an input into the readings a program sees: the raw
// value 0..1023 (or a rotation sensor's steps) through the sensor's type and mode into the value,
// the boolean with its thresholds or slope, and the edge and pulse counts. The rules, and which of
// them are confirmed, are written down in docs/simulated-sensors.md.

#include <cstdint>

// Sensor types, as SetSensorType gives them.
enum TSensorType : uint8_t { kNoSensor = 0, kTouchSensor = 1, kTemperatureSensor = 2, kLightSensor = 3,
                             kRotationSensor = 4 };

// Sensor modes, the upper three bits of the mode byte; the lower five are the slope.
enum TSensorMode : uint8_t { kRawMode = 0x00, kBoolMode = 0x20, kEdgeMode = 0x40, kPulseMode = 0x60,
                             kPercentMode = 0x80, kCelsiusMode = 0xA0, kFahrenheitMode = 0xC0,
                             kAngleMode = 0xE0 };

struct TSensorReading {
  uint16_t Raw = 1023;   // what the input measures; nothing attached reads high
  bool Boolean = false;  // the boolean reading, kept between readings for the hysteresis
  int16_t Count = 0;     // edges, pulses or rotation steps since the value was cleared
};

namespace SensorRules {

constexpr uint16_t kBoolOnBelow = 460;    // a raw value under this is true
constexpr uint16_t kBoolOffAbove = 562;   // a raw value over this is false; between, it stays
constexpr uint16_t kTouchPressedRaw = 50;     // what a pressed touch sensor measures
constexpr uint16_t kTouchReleasedRaw = 1023;  // and a released one

constexpr int16_t kOutOfRange = 32767;       // a temperature outside the sensor's range
constexpr int kMinCelsius = -19, kMaxCelsius = 69;  // the whole degrees within it

// The percentage of a raw value (light and others), 0..101 as the brick's own arithmetic gives it.
int16_t Percent(uint16_t raw);
// Tenths of a degree Celsius and Fahrenheit of a temperature sensor's raw value, or kOutOfRange.
int16_t TenthsCelsius(uint16_t raw);
int16_t TenthsFahrenheit(uint16_t raw);
// The raw values a light level in percent and a temperature in degrees Celsius give.
uint16_t RawOfPercent(int percent);
uint16_t RawOfCelsius(int celsius);

// A new raw value on the input: the boolean (by threshold, or by slope when the mode has one)
// and the counts follow it.
void TakeRaw(TSensorReading& reading, uint8_t mode, uint16_t raw);
// A rotation sensor turned by steps (sixteen a turn; negative: backwards).
void Turn(TSensorReading& reading, int steps);
// The value the program reads in this type and mode.
int16_t Value(const TSensorReading& reading, uint8_t type, uint8_t mode);

}  // namespace SensorRules
