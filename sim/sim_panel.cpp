// The simulated brick's own panel: the four buttons and what the display shows. The display's
// main field shows what Display selects (the display commands and the View button choose it):
// 0 the watch, 1 to 3 the inputs' values, 4 to 6 the outputs A to C.

#include <cstdio>

#include "sim/sim_rcx.h"

using namespace std::chrono_literals;

namespace {

constexpr uint8_t kOn = 0x80, kOff = 0x40, kReverse = 0x08, kPowerBits = 0x07;
constexpr int kDisplayChoices = 7;

std::string OutputText(int output, uint8_t state) {
  char text[16];
  const char name = static_cast<char>('A' + output);
  if (state & kOn) std::snprintf(text, sizeof text, "%c %c%d", name, state & kReverse ? '<' : '>', state & kPowerBits);
  else std::snprintf(text, sizeof text, "%c %s", name, state & kOff ? "off" : "float");
  return text;
}

}  // namespace

int TSimRcx::WatchMinutesNow() const {
  return (WatchMinutes + static_cast<int>((MachineTime() - WatchSetAt) / 1min)) % (24 * 60);
}

std::string TSimRcx::DisplayText() const {
  if (!PoweredOn) return {};
  char text[16];
  if (Display >= 1 && Display <= kSensors) {
    std::snprintf(text, sizeof text, "%d", Sensors[Display - 1].Value);
    return text;
  }
  if (Display > kSensors && Display < kDisplayChoices)
    return OutputText(Display - 1 - kSensors, Outputs[Display - 1 - kSensors]);
  const int minutes = WatchMinutesNow();
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

void TSimRcx::PressOnOff() {
  if (PoweredOn) {
    StopAllTasks();
    SilenceSounds();
    SetOutputs(0x07, 0, kOn | kOff);  // switched off, the outputs carry no current
  }
  PoweredOn = !PoweredOn;
}

void TSimRcx::PressRun() {
  if (!PoweredOn) return;
  if (AnyTaskRunning()) {
    StopAllTasks();
    SetOutputs(0x07, kOff, kOn);  // a program stopped by hand stops its motors
    return;
  }
  StartTask(0);
}

void TSimRcx::PressPrgm() {
  if (!PoweredOn) return;
  if (AnyTaskRunning()) StopAllTasks();
  Program = (Program + 1) % kSlots;
}

void TSimRcx::PressView() {
  if (PoweredOn) Display = static_cast<int16_t>((Display + 1) % kDisplayChoices);
}
