#include "link/brick_calls.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "base/on_exit.h"

void TBrickCalls::KeepAlive() {
  Spirit.WhileWaiting = [this] {
    if (Waiting) return;  // a box opened by a handler meanwhile runs its own loop
    Waiting = true;
    TOnExit done([this] { Waiting = false; });
    QCoreApplication::processEvents(InputLetIn ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  };
}

void TBrickCalls::RunWhenFree(std::function<void()> call) {
  if (!Busy()) {
    Run(call);
    return;
  }
  if (Depth > 0) {
    LeftFor.push_back({Depth, std::move(call)});
    return;
  }
  // A call that did not come through Run: its end cannot be seen, so ask again shortly.
  QTimer::singleShot(10, &Spirit, [this, call = std::move(call)] { RunWhenFree(call); });
}

// The calls left for the call that ended go out now, in the order they came; after a call that
// raised an error they are dropped, as the brick's state is no longer known.
void TBrickCalls::Leave(bool finished) {
  --Depth;
  std::vector<std::function<void()>> due;
  for (auto it = LeftFor.begin(); it != LeftFor.end();) {
    if (it->Depth <= Depth) {
      ++it;
      continue;
    }
    if (finished) due.push_back(std::move(it->Call));
    it = LeftFor.erase(it);
  }
  for (const std::function<void()>& call : due) Run(call);
}
