#include "sim/sim_schedule.h"

#include <cmath>

#include "sim/sim_sensors.h"

namespace {

constexpr double kSwingPerSecond = 0.9;                 // radians of input 1's swing per second
constexpr TSimTime kJumpEvery = std::chrono::milliseconds(1500);  // input 2's steps
constexpr uint16_t kSwingMiddle = 600, kSwingHalf = 250;  // input 1's raw values, 350..850
constexpr uint16_t kDark = 780, kBright = 300;            // input 2's raw values

}  // namespace

// Raw values, so that every reading follows the type and mode the program gives the input as a
// real sensor's would: a boolean reads 0 or 1, a percentage stays within 0..100.
void MoveSensors(TSimRcx& rcx, TSimTime from) {
  rcx.Sensors[0].RawScript = [from](TSimTime at) {
    const double seconds = std::chrono::duration<double>(at - from).count();
    return static_cast<uint16_t>(std::lround(kSwingMiddle + kSwingHalf * std::sin(seconds * kSwingPerSecond)));
  };
  rcx.Sensors[1].RawScript = [from](TSimTime at) {
    const auto step = (at - from) / kJumpEvery;
    return step % 2 ? kBright : kDark;
  };
  for (int sensor : {0, 1}) rcx.SetSensorRaw(sensor, rcx.Sensors[sensor].RawScript(rcx.Now()));
}
