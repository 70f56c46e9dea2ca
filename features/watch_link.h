#pragma once
// How the watch reaches the brick: the link held as an autopoll holds it (a send, a link test or
// a poll started meanwhile gets "already occupied", and the watchdog waits), for the watch, the
// datalog's upload or both, and given back once neither needs it and no call of the watch is
// under way. The watch window paints what this decides; no widget here.

#include <memory>
#include <utility>

#include "base/on_exit.h"
#include "link/spirit.h"

class TLinkSession;

// The one way the watch reaches the link: hold it as a link action does, give it back, and the
// brick control to call while holding it.
class TWatchLink {
 public:
  virtual ~TWatchLink() = default;
  // False when another link action holds it (the caller says "already occupied").
  virtual bool TryHoldLink() = 0;
  virtual void ReleaseLink() = 0;
  virtual TSpirit& BrickControl() = 0;
  // A call on the brick is under way (the window's events run during its wait): no poll starts now.
  virtual bool CallUnderWay() const = 0;
};

// The link as the link session keeps it: held and given back as an autopoll does, LinkBusy set and
// the watchdog paused meanwhile.
class TSessionWatchLink : public TWatchLink {
 public:
  explicit TSessionWatchLink(TLinkSession& session) : Session(session) {}
  bool TryHoldLink() override;
  void ReleaseLink() override;
  TSpirit& BrickControl() override;
  bool CallUnderWay() const override;

 private:
  TLinkSession& Session;
};

// The watch's hold on the link. A call of the watch may let events in during its wait, so a pause
// or the end of an upload meanwhile gives the link back only once that call is over.
class TWatchHold {
 public:
  explicit TWatchHold(std::unique_ptr<TWatchLink> link) : Link(std::move(link)) {}
  ~TWatchHold();

  // The watch starts: false when another link action holds the link.
  bool StartWatch();
  // The watch ends; the link goes back when nothing else of the watch needs it.
  void StopWatch();
  // The upload starts: false during a call of the watch, an upload, or another action's hold.
  bool StartUpload();
  void EndUpload();
  // Gives the link back once neither the watch nor an upload needs it and no call is under way.
  void ReleaseIfIdle();

  bool Watching() const { return IsWatching; }
  bool Uploading() const { return IsUploading; }
  bool Stepping() const { return IsStepping; }
  // The next poll may go out now: no call of the watch nor of another under way, no upload.
  bool MayPoll() const { return !IsStepping && !IsUploading && !Link->CallUnderWay(); }
  // The next part of the datalog may be read now: no call of another under way.
  bool MayRead() const { return !Link->CallUnderWay(); }
  TSpirit& Brick() { return Link->BrickControl(); }

  // One call of the watch on the brick, marked under way while it runs.
  template <class F>
  auto Call(F&& call) {
    IsStepping = true;
    TOnExit over([this] { IsStepping = false; });
    return call(Link->BrickControl());
  }

 private:
  bool Hold();

  std::unique_ptr<TWatchLink> Link;
  bool Holding = false;      // the watch holds the link, for the watch, the upload or both
  bool IsWatching = false;
  bool IsUploading = false;
  bool IsStepping = false;   // a call is under way (the control may let events in meanwhile)
};
