#include "link/spirit.h"

#include "base/on_exit.h"

// The guard of every call: a call that starts while another is under way is refused before it
// touches anything, unless the control takes such calls. A done event noted during the call goes
// out once the outermost call is over; a call that fails drops it. The program's own count of
// calls under way, which defers rather than refuses, is TBrickCalls' (link/brick_calls.h says why
// there are two).
template <class TCarry>
auto TSpirit::OneCallAtATime(TCarry&& carry) {
  if (Depth > 0 && !TakesNestedCalls())
    throw TSpiritError("The RCX control is busy with another call; this call was not carried out.");
  if (Depth == 0) DoneAfterCall.reset();
  auto result = [&] {
    ++Depth;
    const TOnExit leave([this] { --Depth; });
    return carry();
  }();
  if (Depth == 0 && DoneAfterCall) {
    const auto [errorCode, downloadNo] = *std::exchange(DoneAfterCall, std::nullopt);
    emit OnDownloadDone(errorCode, downloadNo);
  }
  return result;
}

TSpiritAnswer TSpirit::Perform(const TSpiritCall& call) {
  return OneCallAtATime([&] { return Carry(call); });
}

std::optional<TRcxVersions> TSpirit::ReadVersions() {
  return OneCallAtATime([&] { return Versions(); });
}

std::optional<TBrickMemoryMap> TSpirit::ReadMemoryMap() {
  return OneCallAtATime([&] { return MemoryMap(); });
}

TFirmwareOutcome TSpirit::DownloadFirmware(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks) {
  return OneCallAtATime([&] { return Firmware(image, callbacks); });
}

std::optional<TLoopCounters> TSpirit::LoopsOnBrick() {
  return OneCallAtATime([&] { return KeptLoops(); });
}

void TSpirit::AdoptLoops(const TLoopCounters& loops) {
  OneCallAtATime([&] {
    AdoptKeptLoops(loops);
    return true;
  });
}

std::optional<TProgramPlan> TSpirit::Rehearse(const std::function<void()>& calls) {
  if (!OneCallAtATime([&] { return StartRehearsal(); })) return std::nullopt;
  try {
    calls();
  } catch (...) {
    OneCallAtATime([&] { return EndRehearsal(); });
    throw;
  }
  return OneCallAtATime([&] { return EndRehearsal(); });
}
