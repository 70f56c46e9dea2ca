/*
 * Forwards the watch's link calls to the session and keeps at most one hold for watching and
 * uploading together; ReleaseIfIdle gives it back once neither runs and no call is under way.
 */
#include "features/watch_link.h"

#include "link/link_session.h"

bool TSessionWatchLink::TryHoldLink() { return Session.HoldLink(); }
void TSessionWatchLink::ReleaseLink() { Session.ReleaseLink(); }
TSpirit& TSessionWatchLink::BrickControl() { return Session.Spirit; }
bool TSessionWatchLink::CallUnderWay() const { return Session.Calls.Busy(); }

TWatchHold::~TWatchHold() {
  if (Holding) Link->ReleaseLink();
}

bool TWatchHold::Hold() {
  // While holding, the link is not asked for again, so one release balances watch and upload
  // together.
  if (!Holding) Holding = Link->TryHoldLink();
  return Holding;
}

bool TWatchHold::StartWatch() {
  if (!Hold()) return false;
  IsWatching = true;
  return true;
}

void TWatchHold::StopWatch() { IsWatching = false; }

bool TWatchHold::StartUpload() {
  if (IsStepping || IsUploading || !Hold()) return false;
  IsUploading = true;
  return true;
}

void TWatchHold::EndUpload() {
  IsUploading = false;
  ReleaseIfIdle();
}

void TWatchHold::ReleaseIfIdle() {
  if (!Holding || IsWatching || IsUploading || IsStepping) return;
  Link->ReleaseLink();
  Holding = false;
}
