#include "sim/brick_thread.h"

#include <algorithm>
#include <optional>
#include <unistd.h>

void TBrickThread::StopServing(char stop) {
  if (!Thread.joinable()) return;
  (void)!::write(StopPipe[1], &stop, 1);
  Thread.join();
}

void TBrickThread::CloseStopPipe() {
  CloseFd(StopPipe[0]);
  CloseFd(StopPipe[1]);
}

TSimTime TBrickThread::Elapsed() const {
  if (ClockHeld) return ClockBase;
  const auto wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - ClockSince);
  return ClockBase + std::chrono::duration_cast<TSimTime>(wall * ClockSpeed);
}

TSimTime TBrickThread::Wall() const {
  return std::chrono::duration_cast<TSimTime>(std::chrono::steady_clock::now() - Started);
}

void TBrickThread::RestartClock() {
  ClockBase = Running() ? Elapsed() : Brick.Now();
  ClockSince = std::chrono::steady_clock::now();
}

void TBrickThread::SetSpeed(double speed) {
  std::lock_guard<std::mutex> lock(Mutex);
  RestartClock();
  ClockSpeed = std::max(1.0, speed);
}

double TBrickThread::Speed() {
  std::lock_guard<std::mutex> lock(Mutex);
  return ClockSpeed;
}

void TBrickThread::SetHeld(bool held) {
  std::lock_guard<std::mutex> lock(Mutex);
  RestartClock();
  ClockHeld = held;
  Brick.Asleep = held;
}

bool TBrickThread::Held() {
  std::lock_guard<std::mutex> lock(Mutex);
  return ClockHeld;
}

int TBrickThread::BrickPollTimeout() {
  std::lock_guard<std::mutex> lock(Mutex);
  int timeout = Brick.Rcx.AnyTaskRunning() && !ClockHeld ? kRunningPollMs : kIdlePollMs;
  // The wire's bytes are due on the wall's time, whatever the brick's speed or hold.
  if (std::optional<TSimTime> due = Brick.NextOutputAt()) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*due - LineBase - Wall()).count();
    timeout = std::min<int>(timeout, wait < 0 ? 0 : static_cast<int>(wait) + 1);
  }
  return timeout;
}

void TBrickThread::CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}
