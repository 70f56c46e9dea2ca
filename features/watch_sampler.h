#pragma once
// Watching the brick: the values that can be watched, the shortest interval the 2400-baud line
// allows for a set of them, the record of the last five minutes with gaps where a value did not
// arrive, and the sampler that polls the chosen values in turn over the brick control.

#include <QElapsedTimer>
#include <QString>
#include <compare>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "link/spirit.h"

// One value the brick reports: a source number and its argument, as Poll takes them.
struct TWatchSource {
  int16_t Source = 0;
  int16_t Number = 0;
  auto operator<=>(const TWatchSource&) const = default;
};

// Every value the watch offers, in the order the window lists them: the 32 variables, the three
// sensors' value, raw reading and boolean, the four timers, the three motors' status, the watch
// and the last message.
const std::vector<TWatchSource>& WatchableSources();
bool IsWatchable(TWatchSource source);
// The name shown beside a line ("Variable 3", "Sensor 1 raw", "Timer 1 (timer_2)", "Motor A status").
QString WatchSourceName(TWatchSource source);

constexpr int kDefaultWatchInterval = 250;  // ms between two polls of the same value
constexpr int64_t kWatchKeptMs = 300000;    // the record keeps the last five minutes
// A Poll is 3 body bytes out and 3 back, each packet 3 + 2n + 2 bytes of 11 bits at 2400 baud.
constexpr int kPollWireBytes = 22;
constexpr int kBitsPerByte = 11;
constexpr int kBaud = 2400;

// The shortest interval, in whole ms, in which the line can carry one Poll of each of count values:
// the wire's part alone, before the brick's turnaround has been measured.
constexpr int MinimumWatchInterval(int count) {
  const int64_t bits = int64_t{count} * kPollWireBytes * kBitsPerByte * 1000;
  return static_cast<int>((bits + kBaud - 1) / kBaud);
}
// Polls per second the line carries, back to back.
constexpr double WirePollsPerSecond() { return double(kBaud) / (kPollWireBytes * kBitsPerByte); }

struct TWatchSample {
  int64_t TimeMs = 0;       // when the value arrived (or did not), ms since the watch began
  int16_t Value = 0;        // meaningful only when Arrived
  bool Arrived = false;     // false: a gap, the brick did not answer
  bool AfterPause = false;  // no line joins it to the sample before
};

struct TWatchLine {
  TWatchSource Source;
  std::deque<TWatchSample> Samples;  // oldest first
  bool Paused = false;               // the next sample follows a pause
};

// The live record: one line per value ever watched, each holding the last five minutes.
struct TWatchRecord {
  std::vector<TWatchLine> Lines;

  // Adds a sample and forgets what is older than five minutes before it.
  void Add(TWatchSource source, TWatchSample sample);
  // The next sample of every line starts a new stroke.
  void MarkPause();
  const TWatchLine* Line(TWatchSource source) const;
  int64_t LatestMs() const;  // 0 for an empty record
};

// Polls the ticked values one at a time, a full round every interval. A value that does not
// arrive is recorded as a gap; once the brick stopped answering, the rest of that round is not
// asked (each try would wait out the retries) and the next round first checks with Alive that
// it answers again. Each answered poll's round trip is measured (the wire, the brick's turnaround
// and the host's part), and the interval is never shorter than a round of them takes.
class TWatchSampler {
 public:
  static constexpr size_t kRoundTripsKept = 9;  // the median of the last polls answered is used

  void SetSources(std::vector<TWatchSource> sources);  // polled in this order
  const std::vector<TWatchSource>& Sources() const { return Ticked; }
  // The interval asked for; the one used is never below ShortestInterval for the values watched.
  void SetInterval(int ms);
  int Interval() const { return IntervalMs; }
  // The shortest interval for count values: the wire's time for their polls or, once polls were
  // answered, their measured round trip times count, whichever is longer.
  int ShortestInterval(int count) const;
  int RoundTripMs() const { return PollMs; }  // one poll as measured; 0 until one was answered

  // Polls the next value that is due, if any; returns the ms until the next call is due.
  int Step(TSpirit& spirit);
  // Ends the round under way; the record's lines break here.
  void Pause();
  // The brick did not answer the last request; why, in the control's words.
  bool Silent() const { return BrickSilent; }
  const QString& SilenceReason() const { return Reason; }
  int64_t NowMs() const;

  TWatchRecord Record;
  // Each sample as it is taken (the command line prints it).
  std::function<void(TWatchSource, const TWatchSample&)> OnSample;

 private:
  bool BeginRound(TSpirit& spirit);
  void Take(TSpirit& spirit, TWatchSource source);
  void Measure(int64_t ms);

  std::vector<TWatchSource> Ticked;        // the values watched, in polling order
  int AskedMs = kDefaultWatchInterval;     // the interval asked for
  int IntervalMs = kDefaultWatchInterval;  // one round per interval: the asked one or the shortest
  std::deque<int64_t> RoundTrips;          // of the last polls answered, newest last
  int PollMs = 0;                          // their median
  size_t Next = 0;                         // index of the value polled next in this round
  int64_t RoundDueAt = 0;                  // when the next round may begin
  bool BrickSilent = false;                // the brick missed the last request
  QString Reason;                          // the control's message for it
  QElapsedTimer Clock;                     // the watch's time, started at the first step
};
