#pragma once
// The simulated tower and RCX served on a pseudo-terminal from a thread of their own, so that a
// host in the same process can open the slave side like a serial port and block in synchronous
// calls while the brick answers. The brick's clock follows the wall clock; with pacing on, the
// wire's 2400 baud holds back every byte. Each host that leaves, however it leaves, hands the
// next one a line it can set up: a host killed while it had asked for odd parity (which a
// pseudo-terminal cannot carry, and keeps as a parity-odd bit without parity) or for exclusive use
// would otherwise lock every later host out. No Qt here.

#include <string>

#include "sim/brick_thread.h"

class TPtyBrick : public TBrickThread {
 public:
  TPtyBrick() = default;
  TPtyBrick(const TPtyBrick&) = delete;
  TPtyBrick& operator=(const TPtyBrick&) = delete;
  ~TPtyBrick();  // stops the thread and closes the terminal

  // Opens the terminal and starts serving; false with ErrorText() when that fails.
  bool Start(bool pacing = false);
  void Stop();
  // The device a host opens ("/dev/pts/N").
  const std::string& SlavePath() const { return Path; }
  const std::string& ErrorText() const { return Error; }

 private:
  void Serve();
  int PollTimeout();
  bool ReadHost();
  bool WriteHost();
  void HostsOpenedOrClosed();
  void RestoreLine(bool hostThere);
  bool Fail(const std::string& what);

  int Master = -1;                                // our side, non-blocking, raw
  int Slave = -1;                                 // held open so the master never sees a hang-up
  int HostWatch = -1;                             // hosts opening and closing the terminal
  std::string Path;
  std::string Error;
  std::string Pending;                            // bytes for the host not yet written
};
