#pragma once
// What the brick window shows of the simulated brick, taken in one look while the serving thread
// keeps off it: the display, the outputs and inputs, the tasks, the variables, the datalog, the
// last message and the sounds since the last look.

#include <array>
#include <string>
#include <vector>

#include "sim/sim_rcx.h"

struct TBrickFace {
  bool PoweredOn = true;
  std::string Display;                          // the display's main field, as the brick shows it
  int Shown = 0;                                // what it shows: 0 the watch, 1..3 an input, 4..6 an output
  int Program = 0;                              // slot 0..4, shown as 1..5
  bool Running = false;                         // a task runs: the running figure walks
  std::array<uint8_t, TSimRcx::kOutputs> Outputs{};
  std::array<uint8_t, TSimRcx::kSensors> SensorTypes{};
  std::array<int16_t, TSimRcx::kSensors> SensorValues{};
  std::array<uint16_t, TSimRcx::kSensors> SensorRaws{};
  std::array<bool, TSimRcx::kSensors> SensorBooleans{};
  std::array<int16_t, TSimRcx::kVariables> Variables{};
  std::vector<int> Tasks;                       // the running tasks' numbers
  std::vector<TSimDatalogEntry> Datalog;
  uint8_t Message = 0;
  std::vector<TSimSound> NewSounds;             // sounds that began since the last look, in order
  TSimTime Clock{0};                            // the brick's time
};

// Looks at the brick; `soundsSeen` counts the sounds already taken and moves on over those that
// have begun (a queued sound waits for its turn).
TBrickFace LookAt(TSimRcx& rcx, size_t& soundsSeen);
// Whether the picture of the brick differs between two looks (the lists beside it aside).
bool PictureDiffers(const TBrickFace& a, const TBrickFace& b);
