#include "link/firmware_advice.h"

QString MissingFirmwareAdvice(TSpirit& spirit) {
  const std::optional<TRcxVersions> versions = spirit.ReadVersions();
  if (!versions || versions->HasFirmware()) return {};
  return QStringLiteral(
      "The RCX answers, but it has no firmware (it reports firmware 0.0; its batteries were probably out), "
      "so it can neither take nor run programs. Download its firmware with Project > Firmware... (or "
      "kelvaro-cli firmware FILE) from a firmware image file (S-records) of your own.");
}
