#pragma once
// The simulated brick's debugging socket: a local stream socket of this user's alone (mode 0600,
// made in a private folder and moved into place, the peer's user checked), one debugger at a
// time, served from a thread of its own beside the tower. It is not the brick's protocol and
// never reaches the tower line. No Qt here.

#include <string>
#include <thread>

#include "sim/brick_thread.h"
#include "sim/debug_session.h"

class TDebugChannel {
 public:
  static constexpr int kReportMs = 20;             // a debugger hears of changes this often
  static constexpr size_t kMostPending = 4 << 20;  // a debugger that reads nothing more is let go

  TDebugChannel() = default;
  TDebugChannel(const TDebugChannel&) = delete;
  TDebugChannel& operator=(const TDebugChannel&) = delete;
  ~TDebugChannel() { Stop(); }

  // Serves the socket at `path` for the brick; false with ErrorText(). A socket left there by an
  // earlier run is replaced, anything else is not.
  bool Start(TBrickThread& brick, const std::string& path);
  void Stop();
  const std::string& Path() const { return SocketPath; }
  const std::string& ErrorText() const { return Error; }
  // "" while the brick runs as usual; else why and where it stands.
  std::string StopText();

 private:
  bool Fail(const std::string& what);
  bool Listen(const std::string& path);
  void Serve();
  void Accept();
  bool ClientGone() const;
  bool ReadClient();
  bool WriteClient();
  void Lines();
  void DropClient();

  TBrickThread* Brick = nullptr;
  TDebugSession Session;                 // guarded by the brick's lock
  std::thread Thread;
  int Listener = -1;
  int Client = -1;
  int StopPipe[2] = {-1, -1};
  std::string SocketPath;
  unsigned long SocketInode = 0;         // ours: removed on the way out only while it is still there
  std::string Error;
  std::string In;                        // the client's unfinished line
  bool Skipping = false;                 // the rest of an overlong line is thrown away
  std::string Out;                       // lines not yet written
};
