// The served brick's clock: held, it stands still while the wall clock goes on; at a speed of 10
// it runs ten times the wall time that passes between two looks, never less and never more.

#include <gtest/gtest.h>

#include <thread>

#include "sim/pty_brick.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

TSimTime BrickNow(TPtyBrick& brick) {
  return brick.WithBrickNow([](TSimBrick& b) { return b.Now(); });
}

TEST(BrickClock, AHeldBrickStandsStill) {
  TPtyBrick brick;
  ASSERT_TRUE(brick.Start()) << brick.ErrorText();
  brick.SetHeld(true);
  const TSimTime held = BrickNow(brick);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(BrickNow(brick), held);
  brick.SetHeld(false);
  std::this_thread::sleep_for(20ms);
  EXPECT_GT(BrickNow(brick), held);
}

TEST(BrickClock, FasterBrickRunsTheWallTimeTimesItsSpeed) {
  TPtyBrick brick;
  ASSERT_TRUE(brick.Start()) << brick.ErrorText();
  brick.SetSpeed(10);
  const Clock::time_point outerStart = Clock::now();
  const TSimTime first = BrickNow(brick);
  const Clock::time_point innerStart = Clock::now();
  std::this_thread::sleep_for(50ms);
  const Clock::time_point innerEnd = Clock::now();
  const TSimTime second = BrickNow(brick);
  const Clock::time_point outerEnd = Clock::now();
  constexpr TSimTime kRounding{1};  // the brick's clock counts whole microseconds
  EXPECT_GE(second - first + kRounding, std::chrono::duration_cast<TSimTime>((innerEnd - innerStart) * 10));
  EXPECT_LE(second - first, std::chrono::duration_cast<TSimTime>((outerEnd - outerStart) * 10) + kRounding);
}

TEST(BrickClock, TheSpeedIsNeverBelowOne) {
  TPtyBrick brick;
  brick.SetSpeed(0.25);
  EXPECT_EQ(brick.Speed(), 1.0);
}

}  // namespace
