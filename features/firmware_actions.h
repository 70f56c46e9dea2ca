#pragma once
// What the window and the command line do with a brick's firmware, widget-free: the advice for a
// brick that has none, reading an image file, the progress line, and the "firmware FILE" command.

#include <QString>
#include <QTextStream>
#include <optional>

#include "link/firmware_advice.h"
#include "link/link_session.h"
#include "link/spirit.h"

struct TFirmwareFile {
  bool Ok = false;
  TFirmwareImage Image;
  QString Error;  // why the file cannot be used; nothing was sent
};
// Reads and checks an S-record image file, whatever its extension.
TFirmwareFile LoadFirmwareImage(const QString& path);

// "Block 12 of 82 sent, about 2:31 left".
QString FirmwareProgressText(const TFirmwareProgress& progress);

// The firmware the brick holds now, as the brick reports it; none when it has none (0.0) or did
// not say. Asked before its firmware is deleted for another.
std::optional<TRcxVersions> InstalledFirmware(TLinkSession& session);
// "The RCX has firmware 3.9."
QString InstalledFirmwareText(const TRcxVersions& versions);

// Exit codes of the firmware command.
constexpr int kFirmwareDone = 0, kFirmwareFailed = 1, kFirmwareFileRefused = 2, kFirmwareNoBrick = 3,
              kFirmwareNotReplaced = 4;

// "kelvaro-cli firmware FILE [--replace]": checks the file, runs the session's link test (printing
// the lines that failed, with their reasons), refuses a brick that has firmware unless `replace`,
// downloads the image with a progress line per block on err, and ends with the versions read back
// or with what went wrong and what to do. A brick that stopped answering is kFirmwareNoBrick.
int RunFirmwareCommand(TLinkSession& session, const QString& file, QTextStream& err, bool replace = false);
