#pragma once
// The simulated brick with the thread that serves it and the brick's clock: the part the
// pseudo-terminal and the USB socket servers share. The thread holds Mutex whenever it touches
// the brick, so that a host in the same process can look at it between calls. The brick's clock
// follows the wall clock at a speed of 1 or more, and can be held; the wire keeps the wall's time
// (a held brick hears nothing, while its tower still echoes). No Qt here.

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "sim/sim_brick.h"

class TBrickThread {
 public:
  bool Running() const { return Thread.joinable(); }

  // Runs fn on the brick while the serving thread keeps off it; returns what fn returns.
  template <class F>
  auto WithBrick(F&& fn) {
    std::lock_guard<std::mutex> lock(Mutex);
    return std::forward<F>(fn)(Brick);
  }
  // The same, with the brick's clock brought up to now first (a view of the brick as it is).
  template <class F>
  auto WithBrickNow(F&& fn) {
    std::lock_guard<std::mutex> lock(Mutex);
    if (Running()) CatchUp();
    return std::forward<F>(fn)(Brick);
  }

  // The brick's time runs `speed` times as fast as the wall clock (1 or more).
  void SetSpeed(double speed);
  double Speed();
  // A held brick's clock stands still: its tasks and timers wait, its replies due now still go.
  void SetHeld(bool held);
  bool Held();

 protected:
  static constexpr int kIdlePollMs = 50;    // nothing due: look again this often
  static constexpr int kRunningPollMs = 4;  // a task runs: keep its clock moving (a host and a look catch up at once)

  // Starts serve on the thread, the brick's clock going on from where a previous run left it.
  template <class F>
  void StartServing(bool pacing, F&& serve) {
    {
      std::lock_guard<std::mutex> lock(Mutex);
      Brick.Pacing = pacing;
      Started = std::chrono::steady_clock::now();
      ClockBase = Brick.Now();
      ClockSince = Started;
      LineBase = Brick.LineNow();
    }
    Thread = std::thread(std::forward<F>(serve));
  }
  // Writes this byte to the stop pipe and waits for the thread to end, if it runs.
  void StopServing(char stop);
  // Closes the stop pipe's two ends.
  void CloseStopPipe();
  // The brick's time now, by the speed and the hold; the caller holds Mutex.
  TSimTime Elapsed() const;
  // Wall time since serving started, for the line's own timing (packet gaps).
  TSimTime Wall() const;
  // The brick's clock and the wire's brought up to now; the caller holds Mutex.
  void CatchUp() { Brick.AdvanceTo(Elapsed(), LineBase + Wall()); }
  // How long poll() may sleep for the brick: until its next byte is due, or a short step while a
  // task runs.
  int BrickPollTimeout();
  // Closes fd if it is open and marks it closed.
  static void CloseFd(int& fd);

  TSimBrick Brick;                                // guarded by Mutex
  std::mutex Mutex;
  std::thread Thread;
  int StopPipe[2] = {-1, -1};                     // a byte here tells the thread to end
  std::chrono::steady_clock::time_point Started;  // when serving started
  TSimTime ClockBase{0};                          // guarded: the brick's time at ClockSince
  std::chrono::steady_clock::time_point ClockSince;  // guarded: when the speed or hold last changed
  double ClockSpeed = 1.0;                        // guarded
  bool ClockHeld = false;                         // guarded
  TSimTime LineBase{0};                           // guarded: the wire's time when serving started

 private:
  void RestartClock();  // ClockBase and ClockSince to now, under Mutex
};
