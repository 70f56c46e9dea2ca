// A 16 KB synthetic firmware image downloaded to the simulated brick without firmware, paced at
// 2400 baud: how much of the download's wall time is bytes on the wire (the rest is the host's own
// turnaround, the brick's check before it unlocks, and any pause between requests).
#include <benchmark/benchmark.h>

#include <chrono>

#include "driver/tower_spirit.h"
#include "sim/pty_brick.h"
#include "sim/synthetic_firmware.h"

namespace {

void BM_FirmwareDownloadAt2400Baud(benchmark::State& state) {
  const TFirmwareImage image{0x8000, SyntheticFirmware(16 * 1024)};
  for (auto _ : state) {
    TPtyBrick brick;
    brick.WithBrick([](TSimBrick& b) { b.Rcx.RemoveFirmware(); });
    if (!brick.Start(true)) {
      state.SkipWithError(brick.ErrorText().c_str());
      return;
    }
    const QString path = QString::fromStdString(brick.SlavePath());
    TTowerSpirit spirit([path](int port) { return port == 1 ? path : QString(); });
    if (!spirit.OpenPort() || !spirit.CheckCabling()) {
      state.SkipWithError("the simulated tower does not answer");
      return;
    }
    const size_t wireBefore = brick.WithBrick([](TSimBrick& b) { return b.BytesIn + b.BytesOut; });
    const TLinkCounters linkBefore = spirit.Link().Counters();
    const auto start = std::chrono::steady_clock::now();
    const TFirmwareOutcome outcome = spirit.DownloadFirmware(image, {});
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (!outcome.Ok) {
      state.SkipWithError(outcome.Message.toStdString().c_str());
      return;
    }
    const size_t wireBytes = brick.WithBrick([](TSimBrick& b) { return b.BytesIn + b.BytesOut; }) - wireBefore;
    const std::chrono::duration<double> onWire = TSimBrick::kByteTime * static_cast<long>(wireBytes);
    const std::chrono::duration<double> unlock = brick.WithBrick([](TSimBrick& b) { return b.Rcx.UnlockTime; });
    const TLinkCounters& link = spirit.Link().Counters();
    state.SetIterationTime(wall.count());
    state.counters["wire_share"] = onWire.count() / wall.count();
    state.counters["wire_share_without_unlock_check"] = onWire.count() / (wall.count() - unlock.count());
    state.counters["wire_s"] = onWire.count();
    state.counters["requests"] = static_cast<double>(link.Requests - linkBefore.Requests);
    state.counters["retries"] =
        static_cast<double>((link.Attempts - linkBefore.Attempts) - (link.Requests - linkBefore.Requests));
    state.counters["collisions"] = brick.WithBrick([](TSimBrick& b) { return b.Collisions; });
  }
}

BENCHMARK(BM_FirmwareDownloadAt2400Baud)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
