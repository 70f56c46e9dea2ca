#pragma once
// Runs a step on every way out of a scope, an error included: the closing steps of a send, a poll
// or a link test that must clear LinkBusy whatever happened.

#include <functional>
#include <utility>

class TOnExit {
 public:
  explicit TOnExit(std::function<void()> step) : Step(std::move(step)) {}
  ~TOnExit() { Step(); }
  TOnExit(const TOnExit&) = delete;
  TOnExit& operator=(const TOnExit&) = delete;

 private:
  std::function<void()> Step;
};
