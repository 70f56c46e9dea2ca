// The brick control's firmware requests: the versions, read by the link test to tell a brick
// without firmware, and the firmware download itself.

#include <algorithm>

#include "driver/firmware_download.h"
#include "driver/tower_spirit.h"

// A brick that does not answer the versions is not marked silent: the question is an extra of the
// link test, and its answer only adds advice.
std::optional<TRcxVersions> TTowerSpirit::Versions() {
  if (!Tower.IsOpen() || BrickSilent) return std::nullopt;
  return ReadRcxVersions(Tower, ImmediateAttempts);
}

TFirmwareOutcome TTowerSpirit::Firmware(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks) {
  KnownMap.reset();
  if (!Tower.IsOpen()) {
    Diagnostic = QStringLiteral("The tower's port is not open.");
    return {false, false, QStringLiteral("The tower's port is not open: run the link test, then download the "
                                         "firmware again."), std::nullopt};
  }
  BrickSilent = false;  // a new user action: the brick is asked again
  TFirmwareDownload download(Tower, std::max(DownloadAttempts, TFirmwareDownload::kAttempts), Timing);
  TFirmwareOutcome outcome = download.Run(image, callbacks);
  Diagnostic = Tower.Diagnostic();
  return outcome;
}
