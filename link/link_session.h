#pragma once
// What the program decides and remembers about the link, without any widget: the link test over
// ports 1 to 4 and the start-up link test, the watchdog's two timers, LinkBusy and its holders,
// the send with its closing steps and the control's download-done events, which it takes itself,
// the autopoll loop, polling and setting a variable. Its state is its own, and so is the order of
// every refusal; the window paints what it reports through its signals, the command line prints it.
// Its methods live in three files: link_session.cpp (link test, watchdog, holding the link),
// session_send.cpp (the send, the download-done events) and session_poll.cpp (poll once, the
// autopoll, SetVar, range).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "checker/command_record.h"
#include "link/brick_calls.h"
#include "link/send_pace.h"
#include "link/spirit.h"
#include "link/tower_ports.h"

namespace Kelvaro {
constexpr auto WatchdogInterval = std::chrono::milliseconds(300000);  // Timer1
constexpr auto RearmInterval = std::chrono::milliseconds(5000);       // Timer2
constexpr int DefaultPollInterval = 10;                               // Timer3, ms
}  // namespace Kelvaro

// The five result lines of the link test, top to bottom.
enum class TLinkLine { Com, Cabling, Hardware, PBAlive, PBPower };

struct TLinkTestResult {
  bool Passed = false;    // a port, the tower and the RCX all answered
  bool Occupied = false;  // another link action held the link: nothing was asked
  QString ControlError;   // the message of an error the control raised ("" when none)
  // Every line still failed at the end, with the reason of the port it failed on ("Port Com not
  // ready: REASON"), in port order: the chosen device, port 1, first.
  QStringList Failures;
};

// How a send ended.
enum class TSendEnd {
  Refused,    // nothing was sent: the link was held or down, or the program may not go (see Refusal)
  AllSent,    // every record went out (downloads may still have failed, see DownloadsFailed)
  Stopped,    // a transfer error stopped it before the next record
  TakenOver,  // a send started inside one of this send's calls ended this one
};

struct TSendOptions {
  bool Checked = true;   // the program passed the check since its last change
  bool TestLink = true;  // the link is tested first; a caller that has just tested it says false
  bool TakePostedEvents = false;  // a program without an event loop: posted download events count
};

struct TSendResult {
  TSendEnd End = TSendEnd::Refused;
  QString Refusal;             // why nothing was sent, as the user reads it ("" when sent)
  int DownloadsDone = 0;       // downloads of the send the brick took
  int DownloadsFailed = 0;     // downloads of the send that failed
  int16_t LastDownloadError = 0;  // the code of the last failed download
};

// How a single poll ended.
enum class TPollEnd {
  Occupied,   // another link action held the link: nothing was asked
  NotChosen,  // the caller found the choice wanting, with the link held: nothing was asked
  Polled,     // the value came back
  Failed,     // the call raised an error
};

struct TPollOnceResult {
  TPollEnd End = TPollEnd::Occupied;
  int16_t Value = 0;
};

// How "SetVar" ended, refusals in the order they are told.
enum class TSetVarEnd {
  NotChosen,   // the caller found the choice wanting: nothing was sent
  NoVariable,  // the chosen source is not a variable ("No variable selected")
  BadEntry,    // the entry is no integer: nothing was sent
  NotTaken,    // the brick did not take it ("Transmission did not work")
  Set,
};

// How the start of an autopoll ended.
enum class TAutopollStart {
  Started,
  Occupied,  // another link action held the link
  LinkDown,  // the link test before it did not pass
};

// What the session made of one of the control's download-done events.
struct TDownloadJudgement {
  int16_t ErrorCode = 0;
  int16_t DownloadNo = 0;
  bool Downloaded = false;  // the brick took the block: "Downloaded" is ticked, else cleared
  bool Stopped = false;     // a transfer error that stopped the send: the user is told
  QString Why;              // for a stopped send, the control's reason when the RCX cannot hold it
};

// The steps of a send the window follows.
enum class TSendStep {
  Working,      // the link answered and the watchdog is paused: the busy pointer shows
  Sending,      // the records start to go out: the RCX is online
  RecordsDone,  // the last record went out, or the send stopped
  Ended,        // the closing steps ran: the link is free and the watchdog re-arms
};

// How far a send is: records and downloaded blocks sent of all, and the time still to go.
struct TSendProgress {
  int RecordsSent = 0;
  int Records = 0;
  int BlocksSent = 0;
  int Blocks = 0;
  std::chrono::milliseconds TimeLeft{0};
};

class TLinkSession : public QObject {
  Q_OBJECT

 public:
  // ports: the device table the control reaches its ports through, refreshed by every link test
  // (none for a control that needs no devices).
  explicit TLinkSession(TSpirit& spirit, std::shared_ptr<TTowerPorts> ports = nullptr, QObject* parent = nullptr);

  // ---- link test ----
  // Ports 1 to 4 in turn until one opens and the tower answers on it, then the tower and the RCX.
  // Every result line goes out through LineShown as it comes; pending events run before each port.
  TLinkTestResult TestLink();
  // The start-up link test, once: the link test, then long range. True when the RCX answered
  // (it is online); nothing is asked when it ran already or the link is held.
  bool StartupLinkTest();
  bool StartupLinkTestPending() const { return StartupPending; }
  // What the RCX still lacks after the last link test (its firmware), or "".
  const QString& FirmwareAdvice() const { return Advice; }
  // A firmware download gave the RCX its firmware.
  void FirmwareArrived() { Advice.clear(); }

  // ---- watchdog ----
  // The watchdog starts: WatchdogDue every 300000 ms.
  void StartWatchdog();
  // A send or poll holds the link: Timer1 stops, and a re-arm still pending stops too.
  void PauseWatchdog();
  // Timer1's run: the link test, whether the RCX answered; none while a call on the brick is under
  // way (the next run comes a full period later).
  std::optional<bool> WatchdogTest();
  // Timer2's run: re-arms the watchdog once, a full period after the action ended.
  void Timer2Timer();
  bool WatchdogRunning() const { return Timer1.isActive(); }
  bool RearmPending() const { return Timer2.isActive(); }
  std::chrono::milliseconds WatchdogLeft() const { return Timer1.remainingTimeAsDuration(); }
  std::chrono::milliseconds WatchdogInterval() const { return Timer1.intervalAsDuration(); }
  std::chrono::milliseconds RearmInterval() const { return Timer2.intervalAsDuration(); }
  // For tests that cannot wait five minutes: the two intervals.
  void SetWatchdogIntervals(std::chrono::milliseconds watchdog, std::chrono::milliseconds rearm);

  // ---- holding the link ----
  // LinkBusy: a send, link test, single poll, autopoll or held link is under way.
  bool Busy() const { return LinkBusy; }
  // Takes the link as an autopoll does (the watchdog paused); false when another action holds it.
  bool HoldLink();
  // Gives back a held link: LinkBusy clear, the watchdog re-armed 5000 ms later.
  void ReleaseLink();

  // ---- sending ----
  // The whole send: "already occupied" when the link is held, the link test ("RCX not online"),
  // the firmware, the check ("First check and compile"), the loop counters of the whole program
  // beside what the control knows earlier sends left on the brick, then one call per record, and on every way out after
  // the first the closing steps. Refusals go out through SendRefused as they come; a control error passes on after the
  // closing steps.
  TSendResult Send(const TCommandList& program, TSendOptions options = {});

  // ---- polling, autopoll and setting ----
  // One Poll call; no value when the call raised an error.
  std::optional<int16_t> Poll(int16_t source, int16_t number);
  // The poll panel's choice, polled by PollChosen and the autopoll.
  void ChoosePollSource(int source) { PollSource = source; }
  void ChoosePollNumber(int number) { PollNumber = number; }
  int ChosenPollSource() const { return PollSource; }
  int ChosenPollNumber() const { return PollNumber; }
  std::optional<int16_t> PollChosen();
  // "Poll once": takes the link, asks chosen() whether the choice may be polled (it may tell the
  // user why not meanwhile), polls the chosen value, hands the result to shown() and gives the
  // link back; a box that shown() opens finds the link still held.
  TPollOnceResult PollOnce(const std::function<bool()>& chosen,
                           const std::function<void(const TPollOnceResult&)>& shown);
  // Timer3's interval in ms.
  void SetPollInterval(int interval);
  int PollInterval() const { return Timer3.interval(); }
  // Holds the link and polls the chosen value every PollInterval ms; false when the link is held.
  bool StartAutopoll();
  // The autopoll's start as the user asks for it: refused when the link is held, then when the
  // link test does not pass; else StartAutopoll.
  TAutopollStart BeginAutopoll();
  // Stops the autopoll and gives the link back; AutopollStopped follows.
  void StopAutopoll();
  bool Autopolling() const { return AutopollOn; }
  // Timer3's run: one poll, dropped while a call is under way; a failed poll ends the autopoll.
  void Timer3Timer();
  // SetVar with a constant; false when the brick did not take it, for whatever reason.
  bool SetVar(int16_t variable, int16_t value);
  // "SetVar" as the user asks for it: chosen() judges the choice (it may tell the user why not),
  // then the source must be a variable and entry an integer; the chosen variable takes entry's
  // low 16 bits.
  TSetVarEnd SetChosenVar(const std::function<bool()>& chosen, const QString& entry);
  // PBTxPower: 0 short range, 1 long range; false when the RCX did not take it.
  bool SetRange(int16_t range);
  // A range button: the link test, then the range; none when the test did not pass (nothing was
  // asked), else whether the RCX took it.
  std::optional<bool> ChooseRange(int16_t range);
  // The port closes, as the program does when it ends.
  void ClosePort();

  TSpirit& Spirit;                      // the brick control
  TBrickCalls Calls{Spirit};            // every call on the brick goes through it, one at a time
  std::shared_ptr<TTowerPorts> Ports;   // the devices of ports 1 to 4, or none

 signals:
  // LinkBusy changed.
  void BusyChanged(bool busy);
  // A link test starts (the range buttons lock) / ended with this result.
  void LinkTestStarted();
  void LinkTestFinished(const TLinkTestResult& result);
  // The link test starts: all five lines are empty again.
  void LinesCleared();
  // A result line: lime when passed, red when failed; why holds the reasons of every port that
  // failed on this line during this test, one a line; for a passed line, what the RCX still lacks
  // (its firmware), or "".
  void LineShown(TLinkLine line, const QString& text, bool passed, const QString& why);
  // Timer1 fell due: the watchdog's link test is to run.
  void WatchdogDue();
  // A send was refused; the text is the box's.
  void SendRefused(const QString& reason);
  void SendStepped(TSendStep step);
  // The record of the given 0-based index is about to be sent (count records in all).
  void RecordSending(int index, int count);
  void SendProgressed(const TSendProgress& progress);
  // A download of the send succeeded (the window ticks "Downloaded") or the state fell back.
  void DownloadedChanged(bool downloaded);
  // A transfer error stopped the send: why is the control's reason when the RCX cannot hold it.
  void TransferFailed(int16_t ErrorCode, int16_t DownloadNo, const QString& why);
  // One download-done event of the control, judged: the window's tick and message follow it.
  void DownloadJudged(const TDownloadJudgement& judgement);
  // An autopoll read this value.
  void AutopollValue(int16_t value);
  // An autopoll's poll failed: the autopoll stops right after.
  void AutopollFailed();
  void AutopollStopped();

 private:
  TLinkTestResult RunLinkTest();
  bool TryPort(int16_t port);
  bool CheckTowerAndRcx();
  void Show(TLinkLine line, const QString& text, bool passed, const QString& note = {});
  void Fail(TLinkLine line, const QString& text, const QString& why = {});
  void SetBusy(bool busy);
  QString SendRefusal(const TCommandList& program, TSendOptions options);
  void BeginSend();
  TSendEnd SendRecords(const TCommandList& program);
  void ReportProgress();
  void CloseSend();
  // The control's OnDownloadDone, which the session takes itself: "Downloaded" follows it, and a
  // transfer error stops the send.
  void DownloadDone(int16_t ErrorCode, int16_t DownloadNo);

  bool LinkBusy = false;     // a send, link test, single poll or held link is under way
  bool StopSending = false;  // a transfer error ends the send before its next record
  bool PollRunning = false;  // a Poll call is under way: an autopoll tick meanwhile is dropped
  bool AutopollOn = false;   // the autopoll holds the link and Timer3 runs
  bool StartupPending = true;  // the start-up link test has not run yet
  int PollSource = 0;
  int PollNumber = 0;
  int SendRun = 0;           // counts sends: a send started inside a call of an earlier one ends that one
  TSendResult Outcome;       // the downloads of the current send
  TSendProgress Progress;    // how far the current send is
  TSendPace Pace;            // how long the rest of the current send takes
  QString Advice;            // the last link test found the RCX without firmware: what to do
  std::array<QStringList, 5> Reasons;  // per line: why each port failed on it during this test
  QList<std::pair<TLinkLine, QString>> Failures;  // the failed lines with their reasons, in port order

  QTimer Timer1;  // link watchdog, 300000 ms
  QTimer Timer2;  // re-arm of the watchdog, 5000 ms
  QTimer Timer3;  // autopoll, every PollInterval ms
  QTimer ProgressTimer;  // the time left counts down during a long call of the send
};
