#pragma once
// The firmware download as the window and kelvaro-cli both run it, in one order: a held link is
// refused first, then a damaged file before the link is touched; the RCX must answer the link
// test, and firmware it has is replaced only when the caller agrees, before it is deleted. The
// link stays held for the whole download. The caller chooses the file, agrees, shows the
// progress and tells the end; the flow decides.

#include <QString>
#include <functional>
#include <optional>

#include "link/firmware.h"
#include "link/link_session.h"

struct TFirmwareFlowResult;

struct TFirmwareFlowHooks {
  // The image file; "" when the user chose none (nothing more happens).
  std::function<QString()> ChooseFile;
  // Whether firmware the RCX has may be deleted for the chosen file's.
  std::function<bool(const TRcxVersions& installed, const QString& path)> ReplaceAgreed;
  std::function<void()> Starting;  // the link is held and the download starts
  TFirmwareCallbacks Download;     // the progress and the cancel of the download
  bool LetUserInputIn = false;     // the waits let the user's input in (a modal progress window's Cancel)
  // The end, on every way out; after a download the link is still held, so a box it opens keeps
  // every other link action out.
  std::function<void(const TFirmwareFlowResult&)> Told;
};

enum class TFirmwareEnd {
  Occupied,     // another link action held the link: "already occupied"
  NoFile,       // no file was chosen
  FileRefused,  // the file cannot be used (Refusal says why); nothing was sent
  NoBrick,      // the link test did not pass (LinkTest says how): "RCX not online"
  NotReplaced,  // the RCX has firmware (Installed) and the caller kept it
  Downloaded,   // the download ran: Outcome says how it ended
};

struct TFirmwareFlowResult {
  TFirmwareEnd End = TFirmwareEnd::Occupied;
  QString Path;                           // the file chosen
  QString Refusal;                        // why the file was refused
  TLinkTestResult LinkTest;               // the link test's result, once it ran
  std::optional<TRcxVersions> Installed;  // the firmware the RCX had, when it had one
  TFirmwareOutcome Outcome;               // how the download ended
};

TFirmwareFlowResult RunFirmwareFlow(TLinkSession& session, const TFirmwareFlowHooks& hooks);
