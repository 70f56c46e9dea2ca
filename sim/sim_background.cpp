// What the simulated RCX does by itself while time passes: it reads its inputs every few
// milliseconds whether or not anybody asks, so that counts and the boolean follow every change,
// and it plays its sounds from a queue, one after another.

#include <algorithm>
#include <iterator>

#include "sim/sim_rcx.h"

using namespace std::chrono_literals;

namespace {

// The system sounds' lengths: click, beep, sweep down, sweep up, error, fast sweep up.
constexpr TSimTime kSystemSoundLength[] = {15ms, 100ms, 300ms, 300ms, 400ms, 120ms};

}  // namespace

TSimTime SoundLength(const TSimSound& sound) {
  if (sound.System >= 0 && sound.System < static_cast<int>(std::size(kSystemSoundLength)))
    return kSystemSoundLength[sound.System];
  return 10ms * sound.Duration;
}

bool TSimRcx::InputsMove() const {
  return std::any_of(Sensors.begin(), Sensors.end(), [](const TSimSensor& s) { return bool(s.RawScript); });
}

void TSimRcx::SampleInputs() {
  for (int sensor = 0; sensor < kSensors; ++sensor)
    if (Sensors[sensor].RawScript) SetSensorRaw(sensor, Sensors[sensor].RawScript(Clock));
}

void TSimRcx::HoldSensorRaw(int sensor, uint16_t raw) {
  if (sensor < 0 || sensor >= kSensors) return;
  Sensors[sensor].RawScript = nullptr;
  SetSensorRaw(sensor, raw);
}

bool TSimRcx::SoundQueueFull() const {
  int queued = 0;
  for (auto s = Sounds.rbegin(); s != Sounds.rend() && queued < kSoundQueue; ++s) {
    if (!s->Heard) continue;
    if (s->At + SoundLength(*s) <= Clock) break;
    ++queued;
  }
  return queued >= kSoundQueue;
}

// A program does not wait for its sounds: one that finds the queue full is dropped.
void TSimRcx::QueueSound(int system, uint16_t frequency, uint8_t duration) {
  if (SoundQueueFull()) {
    Sounds.push_back({Clock, system, frequency, duration, false});
    return;
  }
  const TSimTime start = std::max(Clock, SoundsEnd);
  Sounds.push_back({start, system, frequency, duration, true});
  SoundsEnd = start + SoundLength(Sounds.back());
}

void TSimRcx::SilenceSounds() {
  for (auto s = Sounds.rbegin(); s != Sounds.rend(); ++s) {
    if (!s->Heard) continue;
    if (s->At <= Clock) break;
    s->Heard = false;
  }
  SoundsEnd = std::min(SoundsEnd, Clock);
}
