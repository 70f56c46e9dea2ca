#include "link/spirit.h"

#include "base/on_exit.h"

// The guard of every call: a call that starts while another is under way is refused before it
// touches anything, unless the control takes such calls. A done event noted during the call goes
// out once the outermost call is over; a call that fails drops it.
template <class TCarry>
auto TSpirit::Guarded(TCarry&& carry) {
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
  return Guarded([&] { return Carry(call); });
}

std::optional<TRcxVersions> TSpirit::ReadVersions() {
  return Guarded([&] { return Versions(); });
}

std::optional<TBrickMemoryMap> TSpirit::ReadMemoryMap() {
  return Guarded([&] { return MemoryMap(); });
}

TFirmwareOutcome TSpirit::DownloadFirmware(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks) {
  return Guarded([&] { return Firmware(image, callbacks); });
}

std::optional<TLoopCounters> TSpirit::LoopsOnBrick() {
  return Guarded([&] { return KeptLoops(); });
}

void TSpirit::AdoptLoops(const TLoopCounters& loops) {
  Guarded([&] {
    AdoptKeptLoops(loops);
    return true;
  });
}

std::optional<TProgramPlan> TSpirit::Rehearse(const std::function<void()>& calls) {
  if (!Guarded([&] { return StartRehearsal(); })) return std::nullopt;
  try {
    calls();
  } catch (...) {
    Guarded([&] { return EndRehearsal(); });
    throw;
  }
  return Guarded([&] { return EndRehearsal(); });
}
