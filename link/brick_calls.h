#pragma once
// Calls on the brick, one at a time. Every call the program starts goes through Run, so that a
// handler that falls due meanwhile (a timer, the brick's own download-done event) can tell that a
// call is under way and leave the brick alone; what must still reach the brick then goes out right
// after that call. KeepAlive lets each wait of a call on the line process the pending events except
// the user's input, so that the windows repaint and the desktop sees the program answer, while
// clicks and keys wait until the call is over.

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "link/spirit.h"

class TBrickCalls {
 public:
  explicit TBrickCalls(TSpirit& spirit) : Spirit(spirit) {}

  // From now on every wait of a call on the line processes pending events but holds the user's input.
  void KeepAlive();
  // While one lives, the waits let the user's input in too: for a modal progress window whose
  // Cancel button must answer, the modality keeping every other window out.
  class TUserInputLetIn {
   public:
    explicit TUserInputLetIn(TBrickCalls& calls) : Calls(calls), Before(std::exchange(calls.InputLetIn, true)) {}
    ~TUserInputLetIn() { Calls.InputLetIn = Before; }
    TUserInputLetIn(const TUserInputLetIn&) = delete;
    TUserInputLetIn& operator=(const TUserInputLetIn&) = delete;

   private:
    TBrickCalls& Calls;
    bool Before;
  };

  // A call on the brick is under way: one started through Run, or any call whose wait lets events in.
  bool Busy() const { return Depth > 0 || Waiting; }

  // Runs one call on the brick, then whatever was left for after it (see RunWhenFree).
  template <class F>
  auto Run(F&& call);

  // Runs a call on the brick now when none is under way, otherwise right after the one under way.
  void RunWhenFree(std::function<void()> call);

 private:
  struct TLeftFor {
    int Depth;                   // the call it waits for
    std::function<void()> Call;
  };
  void Leave(bool finished);

  TSpirit& Spirit;
  // The control counts its calls too (TSpirit::OneCallAtATime) and refuses one that starts inside
  // another. That count is its own and answers "may this call go out"; this one answers the
  // program's "is a call under way, so wait" and counts the waits that process events, which the
  // control never sees. A test double lets nested calls through the control; this count still holds.
  int Depth = 0;                 // calls started through Run under way (one inside another's event)
  bool Waiting = false;          // a call's wait is processing events
  bool InputLetIn = false;       // the waits let the user's input in as well
  std::vector<TLeftFor> LeftFor; // calls that wait for the call under way to end
};

template <class F>
auto TBrickCalls::Run(F&& call) {
  ++Depth;
  if constexpr (std::is_void_v<decltype(call())>) {
    try {
      call();
    } catch (...) {
      Leave(false);
      throw;
    }
    Leave(true);
  } else {
    auto result = [&] {
      try {
        return call();
      } catch (...) {
        Leave(false);
        throw;
      }
    }();
    Leave(true);
    return result;
  }
}
