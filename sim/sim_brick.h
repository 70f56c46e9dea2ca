#pragma once
// A simulated serial IR tower with an RCX in front of it, speaking the same bytes as the real
// pair: every host byte is echoed, every valid request is answered by the complement rule, an
// identical repeat (same toggle bit) is answered again without being carried out twice. Bytes
// in, bytes out, in simulated time: the brick's clock, and the wire's, which runs at 2400 baud
// whatever the brick does. No port and no thread here (pty_brick.h serves it on a
// pseudo-terminal). Fault switches make the tower and the brick misbehave for tests.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "tower/byte_time.h"
#include "tower/rcx_frame.h"
#include "sim/sim_rcx.h"

struct TSimFaults {
  bool NoTower = false;                   // nothing comes back and the brick hears nothing
  bool NoEcho = false;                    // the brick answers, the tower echoes nothing
  bool GarbledEcho = false;               // every echoed byte comes back changed
  int DropReplies = 0;                    // the next n replies are lost (negative: all of them)
  TSimTime ReplyDelay{0};                 // extra time before a reply starts (a late reply)
  bool RefuseDownload = false;            // every start download is refused (status 1)
  bool SilentRepeats = false;             // an identical repeat is ignored without an answer
  std::optional<size_t> GoneAfterBytes;   // the tower dies after this many more host bytes
};

class TSimBrick {
 public:
  static constexpr TSimTime kByteTime = kLineByteTime;

  TSimBrick();
  TSimBrick(const TSimBrick&) = delete;
  TSimBrick& operator=(const TSimBrick&) = delete;

  // Host bytes arriving now (with pacing: one byte time after the line is free).
  void Receive(const uint8_t* data, size_t size);
  void Receive(const TBytes& bytes) { Receive(bytes.data(), bytes.size()); }
  // Bytes for the host whose time has come, in order.
  TBytes TakeOutput();
  // When the next byte for the host is due on the wire's time; empty when none is waiting.
  std::optional<TSimTime> NextOutputAt() const;
  bool OutputWaiting() const { return !Output.empty(); }

  // Simulated time: the brick's tasks run, timers and the clock move, and the wire's time with it.
  void Advance(TSimTime delta) { AdvanceTo(Rcx.Now() + delta, Line + delta); }
  void AdvanceTo(TSimTime at) { AdvanceTo(at, at); }
  // The brick's clock and the wire's apart: the wire runs at 2400 baud on the wall's time whatever
  // the brick's speed, and on while the brick's clock is held.
  void AdvanceTo(TSimTime brickAt, TSimTime lineAt);
  TSimTime Now() const { return Rcx.Now(); }
  TSimTime LineNow() const { return Line; }

  // The host has gone: a request it left half sent and the bytes it did not read go with it. The
  // brick cannot see a port close, so it still knows the last opcode it took.
  void HostLeft();

  // Host bytes in, then time enough for the whole answer: everything the host would read back.
  TBytes Exchange(const TBytes& bytes, TSimTime wait = std::chrono::milliseconds(50));

  TSimRcx Rcx;            // the brick's state, for tests to read and set
  TSimFaults Faults;      // switches, for tests to set
  bool Pacing = false;    // put kByteTime per byte on the wire, both ways
  bool Echoes = true;     // the serial tower hears itself; the USB tower does not
  TSimTime ReplyGap{0};   // the brick's processing time before a reply
  bool Asleep = false;    // the brick's clock is held: it hears nothing, while the tower still echoes

  // Counters for tests and the benchmark.
  std::vector<TBytes> Requests;  // every valid request body heard, repeats included
  int Repeats = 0;               // requests answered again without being carried out
  size_t BytesIn = 0;            // host bytes that reached the tower
  size_t BytesOut = 0;           // reply and message bytes put on the wire for the host
  int Collisions = 0;            // host bytes that started while the brick was still sending (half duplex)
  TSimTime WireTime() const { return kByteTime * static_cast<long>(BytesIn + BytesOut); }
  // Each request heard and the reply body sent for it (empty: no reply), for logs.
  std::function<void(const TBytes& request, const TBytes& reply)> OnExchange;

 private:
  bool TowerAlive();
  bool BrickHears() const { return !Asleep && Rcx.PoweredOn; }
  void HandleRequest(const TBytes& body, TSimTime at);
  void SendFrame(const TBytes& body, TSimTime at);
  void Schedule(TSimTime at, uint8_t byte) { Output.emplace(at, byte); }

  RcxFrame::TRequestReader Reader;
  std::multimap<TSimTime, uint8_t> Output;  // bytes for the host by due time, ties in order
  std::optional<uint8_t> LastAccepted;      // opcode of the last request taken, as received
  TBytes LastReply;                         // its reply body, sent again for a repeat
  TSimTime InputFree{0};                    // pacing: when the host's next byte can start
  TSimTime OutputFree{0};                   // pacing: when the tower's next byte can start
  TSimTime BrickSendsUntil{0};              // end of the last frame the brick put on the air
  TSimTime Line{0};                         // the wire's time
};
