#pragma once
// The exchange with the brick through an IR tower's line: the serial tower's echo, framed
// requests with their replies, retries that resend the same bytes, and the wake-up of a tower
// that has been idle. Synchronous and bounded: every wait has a deadline, and runs in short
// slices with the WhileWaiting hook called between them.

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "tower/rcx_frame.h"
#include "tower/tower_line.h"

enum class TLinkResult {
  Ok,
  NotOpen,   // no port open (never opened, or closed after the tower was lost)
  NoTower,   // nothing came back at all: no echo, no reply
  NoReply,   // the tower echoed, but the brick did not answer after every attempt
  BadEcho,   // the echo came back different and no reply followed
  Lost,      // the device went away (adapter pulled out); the port is closed
};

struct TReply {
  TLinkResult Result = TLinkResult::NotOpen;
  TBytes Payload;  // reply bytes after the reply opcode
};

// What went over the line, for the benchmark and the logs.
struct TLinkCounters {
  long long BytesWritten = 0;
  long long BytesRead = 0;
  long long Requests = 0;  // requests that expected a reply
  long long Attempts = 0;  // packets sent for them, retries included
};

// The waits of the exchange with the tower, passed in so that tests of faults can run them
// compressed against a simulated brick whose lateness shrinks with them. The defaults are the
// wire's and the brick's real time.
struct TTowerTiming {
  using TDuration = std::chrono::milliseconds;
  std::chrono::microseconds ByteTime = kLineByteTime;   // one byte on the wire, for the deadlines
  // A brick may answer up to about a second late (a busy brick, a weak beam): it is waited for,
  // rather than sent the request again while it is about to answer.
  TDuration ReplyTimeout{1000};                          // reply after the request is out
  TDuration EchoSlack{100};                              // echo later than its wire time
  TDuration ProbeTimeout{50};                            // one wake-up probe
  TDuration CablingBudget{250};                          // a device without a tower gives up
  TDuration TowerSleepsAfter{3000};                      // idle time after which it may be off
  TDuration WaitSlice{10};                               // longest wait between two hook calls
  TDuration QuietGap{30};                                // no byte for this long: nobody sends
  TDuration SettleBudget{2000};                          // longest frame still arriving (188 bytes)
};

class TTowerLink {
 public:
  using TDuration = TTowerTiming::TDuration;
  using TLineFactory = std::function<std::unique_ptr<TTowerLine>(const QString& device)>;
  static constexpr std::chrono::microseconds kByteTime = kLineByteTime;

  explicit TTowerLink(TLineFactory makeLine = MakeTowerLine, TTowerTiming timing = {});
  ~TTowerLink();

  // Opens the device's line (for the serial tower 2400 8O1 raw); false with the system's reason.
  bool Open(const QString& device);
  void Close();
  bool IsOpen() const;
  QString Device() const { return DevicePath; }
  // Why the last operation failed, for the user to mend the set-up; "" after success.
  QString Diagnostic() const;

  // The wake-up exchange: a lone FF, then the raw probe 10 FE 10 FE until it comes back unchanged.
  // A tower that does not echo has nothing to show: an open line is all there is to check.
  bool WakeUp() { return WakeUp(Timing.CablingBudget); }
  bool WakeUp(TDuration budget);
  // Sends one framed packet (toggled like any request) and compares its echo byte for byte; a
  // brick's answer to it is read too, so that it does not meet the next request on the air.
  // Without an echo, the packet passes when the brick's answer or nothing at all comes back, and
  // fails on bytes that are not its answer (a disturbed IR path).
  bool EchoesExactly(TBytes body);
  // A request and its reply; every attempt sends the same bytes, so a brick that got an earlier
  // copy answers again without carrying it out twice.
  TReply Request(TBytes body, int attempts) { return Request(std::move(body), attempts, Timing.ReplyTimeout); }
  TReply Request(TBytes body, int attempts, TDuration replyTimeout);
  // A request the brick never answers (a set message): true once written.
  bool Send(TBytes body);

  const TLinkCounters& Counters() const { return Totals; }
  // The waits this link was given.
  const TTowerTiming& Waits() const { return Timing; }

  // Called between the slices of every wait on the line.
  std::function<void()> WhileWaiting;

 private:
  enum class TEcho { Missing, Exact, Garbled };
  struct TAttempt {
    bool Found = false;
    TEcho Echo = TEcho::Missing;
    TBytes Payload;
  };

  bool Echoes() const { return Line && Line->Echoes(); }
  bool Write(const TBytes& bytes);
  // Reads what arrives until the deadline or until `enough` says stop; false when the line is lost.
  template <typename TEnough>
  bool ReadUntil(TBytes& into, std::chrono::steady_clock::time_point deadline, TEnough enough);
  bool Attempt(const TBytes& packet, const TBytes& body, TDuration replyTimeout, TAttempt& result);
  bool LetLineSettle();
  bool Arriving() const;
  bool LetAnswerPass(const TBytes& packet, const TBytes& body, TBytes& heard);
  void WakeIfIdle();
  void FlipFirstRequest(TBytes& body, TBytes& packet);
  bool LetTwinsPass(const TBytes& body);
  // Nominal time on this link's wire for n bytes.
  TDuration WireTime(size_t bytes) const;
  void Flush();
  bool Lost();
  TReply Fail(TLinkResult result, const QString& why);

  TLineFactory MakeLine;                   // the line for a device
  TTowerTiming Timing;                     // the waits
  std::unique_ptr<TTowerLine> Line;        // the open line, or null
  QString DevicePath;                      // device of the last Open
  QString LastDiagnostic;                  // reason of the last failure
  RcxFrame::TToggle Toggle;                // the opcode last sent
  std::chrono::steady_clock::time_point LastTraffic;  // last byte written or read
  std::chrono::steady_clock::time_point LastByteIn;   // last byte read
  bool InputEndedFrame = true;             // the last byte read closed the reply that was awaited
  bool FirstOfRun = false;                 // no request has been answered since the line opened
  std::optional<uint8_t> Twins;            // plain opcode of the request that went out in both forms
  std::chrono::steady_clock::time_point TwinsQuiet;  // by then no brick answers its older form
  bool Unwoken = false;                    // the line opened and no wake-up has run on it yet
  TLinkCounters Totals;
};

// Nominal time on the wire for n bytes at 2400 baud.
std::chrono::milliseconds WireTime(size_t bytes);
