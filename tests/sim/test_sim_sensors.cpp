// The simulated inputs' rules: what a program reads for a sensor type, a mode and a run of raw
// values (or rotation steps), through the same requests a program uses to set the type and mode.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "sim/sim_rcx.h"
#include "sim/sim_schedule.h"
#include "sim/sim_sensors.h"

using namespace std::chrono_literals;

namespace {

struct TSensorCase {
  const char* Name;
  uint8_t Type;
  uint8_t Mode;                // as SetSensorMode gives it, slope included
  std::vector<uint16_t> Raws;  // raw values put on the input one after another
  int Steps;                   // rotation steps after them
  int16_t Value;               // what the program reads
  bool Boolean;                // and the boolean source
};

// type                  mode                 raw values               steps value  boolean
const TSensorCase Cases[] = {
    {"RawReadsRaw",        kNoSensor,          kRawMode,        {700},               0, 700,  false},
    {"TouchPressed",       kTouchSensor,       kBoolMode,       {50},                0, 1,    true},
    {"TouchReleased",      kTouchSensor,       kBoolMode,       {50, 1023},          0, 0,    false},
    {"BoolHoldsBetween",   kTouchSensor,       kBoolMode,       {400, 500},          0, 1,    true},
    {"BoolFalseHolds",     kTouchSensor,       kBoolMode,       {600, 500},          0, 0,    false},
    {"BoolThresholdOn",    kTouchSensor,       kBoolMode,       {459},               0, 1,    true},
    {"BoolThresholdOff",   kTouchSensor,       kBoolMode,       {459, 563},          0, 0,    false},
    {"SlopeDropIsTrue",    kLightSensor,       kBoolMode | 10,  {700, 720, 700},     0, 1,    true},
    {"SlopeSmallDrop",     kLightSensor,       kBoolMode | 10,  {700, 720, 715},     0, 0,    false},
    {"SlopeRiseIsFalse",   kLightSensor,       kBoolMode | 10,  {700, 720},          0, 0,    false},
    {"SlopeSmallRise",     kLightSensor,       kBoolMode | 10,  {700, 705},          0, 1,    true},
    {"EdgesCountBoth",     kTouchSensor,       kEdgeMode,       {50, 1023, 50},      0, 3,    true},
    {"PulsesCountRelease", kTouchSensor,       kPulseMode,      {50, 1023, 50, 1023}, 0, 2,   false},
    {"PulseHalfWay",       kTouchSensor,       kPulseMode,      {50},                0, 0,    true},
    {"LightPercent",       kLightSensor,       kPercentMode,    {700},               0, 51,   false},
    {"PercentFullBelow391", kLightSensor,      kPercentMode,    {390},               0, 100,  true},
    {"PercentSlipAt391",   kLightSensor,       kPercentMode,    {391},               0, 101,  true},
    {"PercentSlipAt392",   kLightSensor,       kPercentMode,    {392},               0, 101,  true},
    {"PercentAt393",       kLightSensor,       kPercentMode,    {393},               0, 100,  true},
    {"PercentAtZeroRaw",   kLightSensor,       kPercentMode,    {0},                 0, 100,  true},
    {"PercentAtFullRaw",   kLightSensor,       kPercentMode,    {1023},              0, 0,    false},
    {"CelsiusBelowRange",  kTemperatureSensor, kCelsiusMode,    {289},               0, 32767, true},
    {"CelsiusRangeStart",  kTemperatureSensor, kCelsiusMode,    {290},               0, 695,  true},
    {"CelsiusFirstEnd",    kTemperatureSensor, kCelsiusMode,    {339},               0, 567,  true},
    {"CelsiusSecondStart", kTemperatureSensor, kCelsiusMode,    {340},               0, 570,  true},
    {"CelsiusSecondEnd",   kTemperatureSensor, kCelsiusMode,    {389},               0, 475,  true},
    {"CelsiusThirdStart",  kTemperatureSensor, kCelsiusMode,    {390},               0, 473,  true},
    {"CelsiusThirdEnd",    kTemperatureSensor, kCelsiusMode,    {477},               0, 348,  false},
    {"CelsiusFourthStart", kTemperatureSensor, kCelsiusMode,    {478},               0, 348,  false},
    {"CelsiusFourthEnd",   kTemperatureSensor, kCelsiusMode,    {519},               0, 297,  false},
    {"CelsiusFifthStart",  kTemperatureSensor, kCelsiusMode,    {520},               0, 295,  false},
    {"Celsius",            kTemperatureSensor, kCelsiusMode,    {585},               0, 226,  false},
    {"CelsiusFifthEnd",    kTemperatureSensor, kCelsiusMode,    {789},               0, 7,    false},
    {"CelsiusSixthStart",  kTemperatureSensor, kCelsiusMode,    {790},               0, 7,    false},
    {"CelsiusBelowZero",   kTemperatureSensor, kCelsiusMode,    {865},               0, -93,  false},
    {"CelsiusSixthEnd",    kTemperatureSensor, kCelsiusMode,    {885},               0, -119, false},
    {"CelsiusLastStart",   kTemperatureSensor, kCelsiusMode,    {886},               0, -124, false},
    {"CelsiusRangeEnd",    kTemperatureSensor, kCelsiusMode,    {927},               0, -196, false},
    {"CelsiusAboveRange",  kTemperatureSensor, kCelsiusMode,    {928},               0, 32767, false},
    {"Fahrenheit",         kTemperatureSensor, kFahrenheitMode, {585},               0, 726,  false},
    {"FahrenheitHot",      kTemperatureSensor, kFahrenheitMode, {290},               0, 1571, true},
    {"FahrenheitCold",     kTemperatureSensor, kFahrenheitMode, {927},               0, -32,  false},
    {"FahrenheitOutside",  kTemperatureSensor, kFahrenheitMode, {928},               0, 32767, false},
    {"FahrenheitBelow",    kTemperatureSensor, kFahrenheitMode, {289},               0, 32767, true},
    {"AngleCountsSteps",   kRotationSensor,    kAngleMode,      {},                  20, 20,  false},
    {"AngleBackwards",     kRotationSensor,    kAngleMode,      {},                  -5, -5,  false},
    {"AngleOfLightIsZero", kLightSensor,       kAngleMode,      {300},               3, 0,    true},
};

class SensorRulesTest : public testing::TestWithParam<TSensorCase> {};

TEST_P(SensorRulesTest, ReadingFollowsTypeAndMode) {
  const TSensorCase& c = GetParam();
  TSimRcx rcx;
  rcx.Execute({0x32, 1, c.Type});
  rcx.Execute({0x42, 1, c.Mode});
  for (uint16_t raw : c.Raws) rcx.SetSensorRaw(1, raw);
  rcx.TurnSensor(1, c.Steps);
  EXPECT_EQ(rcx.Value(9, 1), c.Value);
  EXPECT_EQ(rcx.Value(13, 1), c.Boolean ? 1 : 0);
  if (!c.Raws.empty()) {
    EXPECT_EQ(rcx.Value(12, 1), c.Raws.back());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SensorRulesTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TSensorCase>& info) { return info.param.Name; });

TEST(SensorRules, ClearingTheValueRestartsTheCount) {
  TSimRcx rcx;
  rcx.Execute({0x32, 0, kRotationSensor});
  rcx.TurnSensor(0, 7);
  rcx.Execute({0xD1, 0});
  rcx.TurnSensor(0, 2);
  EXPECT_EQ(rcx.Value(9, 0), 2);
}

// Every position of the window's light and temperature sliders reads back as that position.
TEST(SensorRules, TheControlsGiveTheirReadings) {
  for (int percent = 0; percent <= 100; ++percent)
    EXPECT_EQ(SensorRules::Percent(SensorRules::RawOfPercent(percent)), percent) << percent;
  for (int celsius = SensorRules::kMinCelsius; celsius <= SensorRules::kMaxCelsius; ++celsius) {
    const int tenths = SensorRules::TenthsCelsius(SensorRules::RawOfCelsius(celsius));
    EXPECT_LE(std::abs(tenths - celsius * 10), 4) << celsius;
  }
}

// The brick reads its inputs all the time: a press of 30 ms that no program or host read while
// it lasted is counted all the same, and so is every jump of a moving input left unread for 8 s.
TEST(SensorRules, AQuickChangeNobodyReadIsCounted) {
  TSimRcx rcx;
  rcx.Execute({0x32, 0, kTouchSensor});
  rcx.Execute({0x42, 0, kEdgeMode});
  rcx.Sensors[0].RawScript = [](TSimTime at) -> uint16_t { return at >= 2s && at < 2030ms ? 50 : 1023; };
  rcx.Advance(9s);
  EXPECT_EQ(rcx.Value(9, 0), 2);
  EXPECT_EQ(rcx.Value(12, 0), 1023);
}

TEST(SensorRules, AMovingInputIsCountedUnread) {
  TSimRcx rcx;
  MoveSensors(rcx, rcx.Now());
  rcx.Execute({0x32, 1, kLightSensor});
  rcx.Execute({0x42, 1, kEdgeMode});
  rcx.Advance(8s);
  EXPECT_EQ(rcx.Value(9, 1), 5);  // jumps at 1.5, 3, 4.5, 6 and 7.5 s
}

// A raw value given from outside stops a moving input there; the other one moves on.
TEST(SensorRules, AHeldInputStopsMoving) {
  TSimRcx rcx;
  MoveSensors(rcx, rcx.Now());
  rcx.HoldSensorRaw(1, 500);
  const int16_t swinging = rcx.Value(12, 0);
  rcx.Advance(2s);
  EXPECT_EQ(rcx.Value(12, 1), 500);
  EXPECT_NE(rcx.Value(12, 0), swinging);
}

// The moving inputs give raw values, so whatever the program makes of an input is a reading a
// real sensor gives: booleans 0 or 1, percentages within 0..100.
TEST(SensorRules, MovingInputsGiveRealReadings) {
  TSimRcx rcx;
  MoveSensors(rcx, rcx.Now());
  rcx.Execute({0x32, 0, kLightSensor});
  rcx.Execute({0x32, 1, kTouchSensor});
  for (int tenth = 0; tenth < 100; ++tenth) {
    rcx.Advance(100ms);
    const int16_t percent = rcx.Value(9, 0), touch = rcx.Value(9, 1);
    EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
    EXPECT_TRUE(touch == 0 || touch == 1) << touch;
  }
}

}  // namespace
