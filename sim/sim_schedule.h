#pragma once
// Sensor readings that follow a timetable, for a brick whose values change on a schedule:
//   brick.Rcx.Sensors[0].Script = SteppedValue({{0ms, 100}, {1s, 200}, {2s, 300}});

#include <algorithm>
#include <functional>
#include <vector>

#include "sim/sim_rcx.h"

struct TSimStep {
  TSimTime From;  // the brick's time from which the value holds
  int16_t Value;
};

// The value of the last row that has begun (rows in time order); before the first, its value.
inline std::function<int16_t(TSimTime)> SteppedValue(std::vector<TSimStep> steps) {
  return [steps = std::move(steps)](TSimTime at) -> int16_t {
    if (steps.empty()) return 0;
    auto after = std::upper_bound(steps.begin(), steps.end(), at,
                                  [](TSimTime t, const TSimStep& step) { return t < step.From; });
    return after == steps.begin() ? steps.front().Value : std::prev(after)->Value;
  };
}

// Input 1's raw value swings slowly between 350 and 850 and input 2's jumps between 780 and 300
// every 1.5 s, both from the brick's time `from`: something to watch without a robot.
void MoveSensors(TSimRcx& rcx, TSimTime from);
