/*
 * Takes a firmware download from the choice of the file to its end, filling one result on the way.
 * A first stage goes through the checks and sets the end code ahead of each one, so an early
 * return already carries the right reason. When that stage ends in Downloaded it has also taken
 * the link, and the caller then runs the download and gives the link back.
 */
#include "features/firmware_flow.h"

#include "base/on_exit.h"
#include "features/firmware_actions.h"

namespace {

// What keeps the image from the brick, in the order the user meets it; Downloaded when nothing does.
TFirmwareFlowResult Refusal(TLinkSession& session, const TFirmwareFlowHooks& hooks, TFirmwareImage& image) {
  TFirmwareFlowResult result;
  if (session.Busy()) return result;
  result.Path = hooks.ChooseFile();
  result.End = TFirmwareEnd::NoFile;
  if (result.Path.isEmpty()) return result;
  TFirmwareFile file = LoadFirmwareImage(result.Path);
  result.End = TFirmwareEnd::FileRefused;
  result.Refusal = file.Error;
  if (!file.Ok) return result;
  image = std::move(file.Image);
  result.LinkTest = session.TestLink();
  result.End = TFirmwareEnd::NoBrick;
  if (!result.LinkTest.Passed) return result;
  result.Installed = InstalledFirmware(session);
  result.End = TFirmwareEnd::NotReplaced;
  if (result.Installed && !hooks.ReplaceAgreed(*result.Installed, result.Path)) return result;
  result.End = session.HoldLink() ? TFirmwareEnd::Downloaded : TFirmwareEnd::Occupied;
  return result;
}

}  // namespace

// A brick that now has firmware no longer needs the advice.
TFirmwareFlowResult RunFirmwareFlow(TLinkSession& session, const TFirmwareFlowHooks& hooks) {
  TFirmwareImage image;
  TFirmwareFlowResult result = Refusal(session, hooks, image);
  const auto tell = [&] {
    if (hooks.Told) hooks.Told(result);
  };
  if (result.End != TFirmwareEnd::Downloaded) {
    tell();
    return result;
  }
  // Set up before the download, so an exception gives the link back too; on the normal way out
  // tell() has run by then.
  TOnExit release([&session] { session.ReleaseLink(); });
  if (hooks.Starting) hooks.Starting();
  {
    // The inner scope ends this object before Told is called.
    std::optional<TBrickCalls::TUserInputLetIn> inputLetIn;
    if (hooks.LetUserInputIn) inputLetIn.emplace(session.Calls);
    session.Spirit.BeginUserAction();
    result.Outcome = session.Calls.Run([&] { return session.Spirit.DownloadFirmware(image, hooks.Download); });
  }
  if (result.Outcome.Versions && result.Outcome.Versions->HasFirmware()) session.FirmwareArrived();
  tell();
  return result;
}
