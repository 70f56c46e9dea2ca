/*
 * Turns each hand-driven action into driver calls that run while the link is held. An operation
 * checks its ranges first, so a bad value costs no traffic, then passes a lambda to Hold, which
 * takes the link, runs the calls and turns a failure into one line of text. Reads go through Read,
 * which adds a value to the same path. Statement lines differ: they are checked without the brick
 * and then go out through the session's own send.
 */
#include "features/remote_control.h"

#include <array>

#include "base/on_exit.h"
#include "checker/check.h"
#include "document/cp1252.h"

const char* const RemoteOccupied = "already occupied: another action holds the link, try again when it is over";

namespace {

constexpr int16_t kCon = 2;  // the constant source
constexpr int16_t kProgramSource = 8, kValueSource = 9, kRawSource = 12, kBoolSource = 13, kMessageSource = 15;

// The motor digits of an output mask: A "0", B "1", C "2".
QString Digits(int mask) {
  // Mask 5 has bits 0 and 2 set and gives "02"; mask 7 gives "012".
  QString digits;
  for (int output = 0; output < 3; ++output)
    if (mask & (1 << output)) digits += QChar(u'0' + output);
  return digits;
}

TRemoteResult OutOfRange(const QString& what, int low, int high) {
  return {false, QStringLiteral("%1 is %2 to %3").arg(what).arg(low).arg(high)};
}

bool Within(int value, int low, int high) { return value >= low && value <= high; }

// The driver's reason, which may say already that the RCX did not answer, under the one heading.
QString NotAnswered(const QString& why) {
  static const QString kHeading = QStringLiteral("The RCX did not answer");
  return why.startsWith(kHeading) ? why : kHeading + ": " + why;
}

}  // namespace

TStatementCheck CheckStatementLine(const QString& line, const QStringList& userStrings) {
  TCheckerSession session;
  TLines strings;
  for (const QString& text : userStrings) strings.push_back(ToWindows1252(text).toStdString());
  const TCheckOutcome outcome = RunCheck(session, {ToWindows1252(line).toStdString()}, strings);
  TStatementCheck check;
  check.Program = session.Program;
  // Both conditions are needed: a check that reports no error but did not complete does not pass
  // either, and its Message stays empty.
  check.Passed = outcome.ErrorEditor == TCheckEditor::None && outcome.Checked;
  if (outcome.ErrorEditor == TCheckEditor::None) return check;
  check.Message = FromWindows1252(QByteArray::fromStdString(outcome.Message));
  // An error in the user strings points into the document's editor, not the line.
  if (outcome.ErrorEditor == TCheckEditor::Memo2) check.Message += " (in the user strings)";
  else {
    // Taken over for errors in the line itself; for the user strings both stay 0, because those
    // offsets would mark unrelated characters here.
    check.SelStart = outcome.SelStart;
    check.SelLength = outcome.SelLength;
  }
  return check;
}

// Two separate states count: the link being held, and a call still under way.
bool TRemoteControl::Occupied() const { return Session.Busy() || Session.Calls.Busy(); }

// The common frame of the operations: calls runs with the link held and returns whether the brick
// carried everything out. False leads to the driver's diagnostic, a TSpiritError to its own text,
// and both end as a Reason instead of reaching the caller.
TRemoteResult TRemoteControl::Hold(const std::function<bool()>& calls) {
  // HoldLink can still fail after Occupied() said no, and the user gets the same answer for both.
  if (Occupied() || !Session.HoldLink()) return {false, RemoteOccupied};
  // Stands outside the try, so the link is still held while the reason for a failure is worked out
  // below, and it is given back even when some other exception passes through.
  TOnExit release([this] { Session.ReleaseLink(); });
  try {
    Session.Spirit.BeginUserAction();
    if (Session.Calls.Run(calls)) return {true, {}};
    const QString why = Session.Spirit.PortDiagnostic();
    // No diagnostic means the port has nothing to complain of, so the text does not claim that the
    // brick was silent.
    if (why.isEmpty()) return {false, QStringLiteral("The RCX did not carry it out.")};
    // A brick without firmware answers the link test from its ROM and nothing after: it is told
    // how to mend that rather than to switch the brick on.
    return {false, Session.FirmwareAdvice().isEmpty() ? NotAnswered(why) : Session.FirmwareAdvice()};
  } catch (const TSpiritError& error) {
    return {false, NotAnswered(QString::fromUtf8(error.what()))};
  }
}

template <class T>
std::optional<T> TRemoteControl::Read(const std::function<T()>& read, QString& reason) {
  // Filled from inside the lambda, which reports success for whatever read returns, 0 included. A
  // failed read shows as a TSpiritError caught in Hold, and the caller then gets nullopt with the
  // reason set.
  std::optional<T> value;
  const TRemoteResult result = Hold([&] {
    value = read();
    return true;
  });
  reason = result.Reason;
  return result.Done ? value : std::nullopt;
}

bool TRemoteControl::Directions(int forwardMask, int reverseMask) {
  TSpirit& spirit = Session.Spirit;
  // An empty mask counts as done and sends nothing, so a caller can set one direction alone. This
  // does not take the link itself: call it from inside Hold, as Drive does.
  return (forwardMask == 0 || spirit.SetFwd(Digits(forwardMask))) &&
         (reverseMask == 0 || spirit.SetRwd(Digits(reverseMask)));
}

TRemoteResult TRemoteControl::Output(int mask, TOutputAction action) {
  if (!Within(mask, 1, 7)) return OutOfRange("an output mask", 1, 7);
  const QString motors = Digits(mask);
  return Hold([&] {
    TSpirit& spirit = Session.Spirit;
    switch (action) {
      // The direction goes first so that the motors do not start the old way round, and && leaves
      // them unstarted when setting it fails.
      case TOutputAction::Forward: return spirit.SetFwd(motors) && spirit.On(motors);
      case TOutputAction::Reverse: return spirit.SetRwd(motors) && spirit.On(motors);
      case TOutputAction::Off: return spirit.Off(motors);
      case TOutputAction::Float: return spirit.Float(motors);
    }
    // Reached for a value outside the enumeration; false makes Hold report that nothing was
    // carried out.
    return false;
  });
}

TRemoteResult TRemoteControl::Power(int mask, int power) {
  if (!Within(power, 0, kMaxPower)) return OutOfRange("the power", 0, kMaxPower);
  return Hold([&] { return Session.Spirit.SetPower(Digits(mask), kCon, int16_t(power)); });
}

// The tasks stop first, so that none of them switches an output on again.
TRemoteResult TRemoteControl::StopAll() {
  return Hold([this] { return Session.Spirit.StopAllTasks() && Session.Spirit.Off(Digits(7)); });
}

// A on the left, C on the right: a turn runs them against each other.
TRemoteResult TRemoteControl::Drive(TDrive drive) {
  // Bits of the output mask: A | C is 5, which Digits turns into "02".
  constexpr int A = 1, C = 4;
  return Hold([&] {
    switch (drive) {
      case TDrive::Forward: return Directions(A | C, 0) && Session.Spirit.On(Digits(A | C));
      case TDrive::Reverse: return Directions(0, A | C) && Session.Spirit.On(Digits(A | C));
      // C runs forward and A backward: SetFwd("2"), SetRwd("0"), then On("02").
      case TDrive::Left: return Directions(C, A) && Session.Spirit.On(Digits(A | C));
      case TDrive::Right: return Directions(A, C) && Session.Spirit.On(Digits(A | C));
      // Output B is left as it is; StopAll is the one that reaches all three.
      case TDrive::Stop: return Session.Spirit.Off(Digits(A | C));
    }
    return false;
  });
}

TRemoteResult TRemoteControl::SensorType(int sensor, int type) {
  if (!Within(type, 0, 4)) return OutOfRange("a sensor type", 0, 4);
  return Hold([&] { return Session.Spirit.SetSensorType(int16_t(sensor), int16_t(type)); });
}

TRemoteResult TRemoteControl::SensorMode(int sensor, int mode, int slope) {
  if (!Within(mode, 0, 7)) return OutOfRange("a sensor mode", 0, 7);
  if (!Within(slope, 0, 31)) return OutOfRange("the slope", 0, 31);
  return Hold([&] { return Session.Spirit.SetSensorMode(int16_t(sensor), int16_t(mode), int16_t(slope)); });
}

std::optional<TInputReading> TRemoteControl::ReadInput(int sensor, QString& reason) {
  // The three polls share one hold, so no other link action comes between them and they belong
  // together. The braces evaluate from left to right: value, raw, boolean. If one poll raises, the
  // whole reading is dropped.
  return Read<TInputReading>([&] {
    TSpirit& spirit = Session.Spirit;
    const auto n = int16_t(sensor);
    return TInputReading{spirit.Poll(kValueSource, n), spirit.Poll(kRawSource, n), spirit.Poll(kBoolSource, n)};
  }, reason);
}

TLiveInputs TRemoteControl::ReadInputs() {
  TLiveInputs inputs;
  // Asked up front so that a busy link shows as Waiting and not as an input that failed to answer.
  if (Occupied()) {
    inputs.Waiting = true;
    return inputs;
  }
  for (int input = 0; input < 3; ++input) {
    // Each input takes and releases the link on its own. Reason is rewritten on each turn and is
    // empty after a success, so text remains only from the input that ended the loop.
    const std::optional<TInputReading> reading = ReadInput(input, inputs.Reason);
    if (!reading) break;
    inputs.Readings << *reading;
  }
  return inputs;
}

int TRemoteControl::DefaultSensorMode(int type) {
  static constexpr std::array<int, 5> kDefaultMode = {0, 1, 5, 4, 7};
  // The type is the index, so type 2 gives mode 5; the range test keeps the index inside the table
  // and answers 0 for other types.
  return Within(type, 0, 4) ? kDefaultMode[size_t(type)] : 0;
}

TRemoteResult TRemoteControl::Sound(int sound) {
  if (!Within(sound, 0, kSounds - 1)) return OutOfRange("a system sound", 0, kSounds - 1);
  return Hold([&] { return Session.Spirit.PlaySystemSound(int16_t(sound)); });
}

TRemoteResult TRemoteControl::Tone(int frequency, int duration) {
  // The upper bound also keeps the value within int16_t, which ends at 32767, for the cast below.
  if (!Within(frequency, 1, 20000)) return OutOfRange("the frequency in Hz", 1, 20000);
  if (!Within(duration, 1, 255)) return OutOfRange("the duration in 1/100 s", 1, 255);
  return Hold([&] { return Session.Spirit.PlayTone(int16_t(frequency), int16_t(duration)); });
}

TRemoteResult TRemoteControl::SelectSlot(int slot) {
  // The check is on the 0-based slot, 0 to 4, while the message names 1 to 5 as the user counts
  // them.
  if (!Within(slot, 0, kSlots - 1)) return OutOfRange("a program slot", 1, kSlots);
  return Hold([&] { return Session.Spirit.SelectPrgm(int16_t(slot)); });
}

TRemoteResult TRemoteControl::StartTask(int task) {
  if (!Within(task, 0, kTasks - 1)) return OutOfRange("a task", 0, kTasks - 1);
  return Hold([&] { return Session.Spirit.StartTask(int16_t(task)); });
}

TRemoteResult TRemoteControl::StopTask(int task) {
  if (!Within(task, 0, kTasks - 1)) return OutOfRange("a task", 0, kTasks - 1);
  return Hold([&] { return Session.Spirit.StopTask(int16_t(task)); });
}

TRemoteResult TRemoteControl::StopAllTasks() {
  return Hold([this] { return Session.Spirit.StopAllTasks(); });
}

std::optional<int16_t> TRemoteControl::SelectedSlot(QString& reason) {
  return Read<int16_t>([this] { return Session.Spirit.Poll(kProgramSource, 0); }, reason);
}

TRemoteResult TRemoteControl::Message(int message) {
  if (!Within(message, 1, 255)) return OutOfRange("a message", 1, 255);
  return Hold([&] { return Session.Spirit.SendPBMessage(kCon, int16_t(message)); });
}

std::optional<int16_t> TRemoteControl::LastMessage(QString& reason) {
  return Read<int16_t>([this] { return Session.Spirit.Poll(kMessageSource, 0); }, reason);
}

TRemoteResult TRemoteControl::Display(int device) {
  if (!Within(device, 0, kDisplays - 1)) return OutOfRange("a display", 0, kDisplays - 1);
  return Hold([&] { return Session.Spirit.SelectDisplay(kCon, int16_t(device)); });
}

TRemoteResult TRemoteControl::PowerDown(int minutes) {
  if (!Within(minutes, 0, 255)) return OutOfRange("the power-down time in minutes", 0, 255);
  return Hold([&] { return Session.Spirit.PBPowerDownTime(int16_t(minutes)); });
}

TRemoteResult TRemoteControl::Range(int range) {
  if (!Within(range, 0, 1)) return OutOfRange("the range", 0, 1);
  return Hold([&] { return Session.Spirit.PBTxPower(int16_t(range)); });
}

TRemoteResult TRemoteControl::Clock(const QTime& time) {
  // Hours and minutes are sent; the seconds of time are dropped.
  return Hold([&] { return Session.Spirit.SetWatch(int16_t(time.hour()), int16_t(time.minute())); });
}

std::optional<int> TRemoteControl::BatteryMillivolts(QString& reason) {
  // The step through uint16_t keeps a level above 32767 from turning negative: the 16 bits that
  // read -25536 when signed give 40000.
  return Read<int>([this] { return int(uint16_t(Session.Spirit.BatteryLevel())); }, reason);
}

std::optional<TBrickMemoryMap> TRemoteControl::Memory(QString& reason) {
  std::optional<TBrickMemoryMap> map;
  // Read does not fit here, because ReadMemoryMap can come back empty without raising. Returning
  // has_value() makes Hold treat that as a failure and look up the reason.
  const TRemoteResult result = Hold([&] {
    map = Session.Spirit.ReadMemoryMap();
    return map.has_value();
  });
  reason = result.Reason;
  return result.Done ? map : std::nullopt;
}

// The send's closing steps run as for any send; a brick that stayed silent leaves the driver's
// reason behind, since immediate records report nothing.
TRemoteResult TRemoteControl::Statements(const TCommandList& program) {
  // Hold is not used here, as the session's send does the work; the busy case is asked for
  // directly so that it reads the same as in the other operations.
  if (Occupied()) return {false, RemoteOccupied};
  // The send would refuse for this too, in a box over the main window: the line says it itself.
  if (!Session.FirmwareAdvice().isEmpty()) return {false, Session.FirmwareAdvice()};
  TSendResult sent;
  try {
    sent = Session.Send(program, {.Checked = true, .TestLink = false, .TakePostedEvents = true});
  } catch (const TSpiritError& error) {
    return {false, NotAnswered(QString::fromUtf8(error.what()))};
  }
  // From the most specific answer to the least: a refusal by the send, then a download the brick
  // turned down, then whatever the port has to say.
  if (sent.End == TSendEnd::Refused) return {false, sent.Refusal};
  if (sent.DownloadsFailed > 0)
    return {false, QStringLiteral("The RCX refused a download (code %1).").arg(sent.LastDownloadError)};
  if (const QString why = Session.Spirit.PortDiagnostic(); !why.isEmpty()) return {false, NotAnswered(why)};
  return {true, {}};
}
