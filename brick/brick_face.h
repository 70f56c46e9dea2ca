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
  int Program = 0;                              // slot 0..4, shown as 1..5
  bool Running = false;                         // a task runs: the running figure walks
  std::array<uint8_t, TSimRcx::kOutputs> Outputs{};
  std::array<uint8_t, TSimRcx::kSensors> SensorTypes{};
  std::array<int16_t, TSimRcx::kSensors> SensorValues{};
  std::array<uint16_t, TSimRcx::kSensors> SensorRaws{};
  std::array<int16_t, TSimRcx::kVariables> Variables{};
  std::vector<int> Tasks;                       // the running tasks' numbers
  std::vector<TSimDatalogEntry> Datalog;
  uint8_t Message = 0;
  std::vector<TSimSound> NewSounds;             // sounds played since the last look
  TSimTime Clock{0};                            // the brick's time
};

// Looks at the brick; `soundsSeen` counts the sounds already taken and moves on.
TBrickFace LookAt(TSimRcx& rcx, size_t& soundsSeen);
