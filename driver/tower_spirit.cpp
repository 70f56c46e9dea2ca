/*
 * Maps each operation of the control to a handler through one fixed table and carries out those
 * that concern the line itself: choosing, opening, testing and closing the port, and the retry
 * counts. A call enters at Carry, which picks the row by the operation's value and runs its
 * handler, or goes by way of Rehearse while a program is only being rehearsed. The handlers share
 * the tower link, the block compiler, the last diagnostic and what is remembered of the brick: its
 * silence, its memory map and its loop counters. A port is chosen before it is opened, and opening
 * it is what makes the driver ask a silent brick afresh.
 */
#include "driver/tower_spirit.h"

#include "driver/tower_codes.h"

using namespace TowerCodes;

// The link takes its timing from the parameter, not from the Timing member, so the order in which
// the members are declared does not matter here.
TTowerSpirit::TTowerSpirit(TPortDevice portDevice, TTowerLink::TLineFactory makeLine, TDriverTiming timing,
                           QObject* parent)
    : TSpirit(parent), PortDevice(std::move(portDevice)), Timing(timing), Tower(std::move(makeLine), timing.Tower) {
  // The callback is looked up at each wait rather than copied now, so one that is set or replaced
  // after construction still takes effect. Capturing this holds because Tower is a member of the
  // same object.
  Tower.WhileWaiting = [this] {
    if (WhileWaiting) WhileWaiting();
  };
}

TTowerSpirit::~TTowerSpirit() = default;

// Every operation of the control, in the control's order: the routine that carries it out and the
// brick's opcode it sends, with the code byte the routine adds.
const TTowerSpirit::TRow& TTowerSpirit::RowOf(TSpiritOp op) {
  using T = TTowerSpirit;
  using O = TSpiritOp;
  // A row with opcode 0 belongs to a handler that does not read it. For On with motors "02",
  // Outputs gets the mask 0x05, adds kOn (0x80) and sends 21 85. SendPBMessage uses its code as a
  // second opcode: B2 inside a block, F7 outside.
  static constexpr TRow kRows[] = {
      // operation              handler              opcode               code
      {O::On,                   &T::Outputs,         Op::Outputs,         kOn},        // 0
      {O::Off,                  &T::Outputs,         Op::Outputs,         kOff},       // 1
      {O::Float,                &T::Outputs,         Op::Outputs,         0},          // 2
      {O::SetFwd,               &T::Outputs,         Op::Direction,       kForward},   // 3
      {O::SetRwd,               &T::Outputs,         Op::Direction,       0},          // 4
      {O::AlterDir,             &T::Outputs,         Op::Direction,       kFlip},      // 5
      {O::SetPower,             &T::Power,           Op::SetPower,        0},          // 6
      {O::If,                   &T::ProgramOnly,     0,                   0},          // 7
      {O::While,                &T::ProgramOnly,     0,                   0},          // 8
      {O::SetEvent,             &T::NoSuchOperation, 0,                   0},          // 9
      {O::SetVar,               &T::SetVariable,     Op::SetVar,          0},          // 10
      {O::SumVar,               &T::Arithmetic,      Op::SumVar,          0},          // 11
      {O::SubVar,               &T::Arithmetic,      Op::SubVar,          0},          // 12
      {O::DivVar,               &T::Arithmetic,      Op::DivVar,          0},          // 13
      {O::MulVar,               &T::Arithmetic,      Op::MulVar,          0},          // 14
      {O::SgnVar,               &T::Arithmetic,      Op::SgnVar,          0},          // 15
      {O::AbsVar,               &T::Arithmetic,      Op::AbsVar,          0},          // 16
      {O::AndVar,               &T::Arithmetic,      Op::AndVar,          0},          // 17
      {O::OrVar,                &T::Arithmetic,      Op::OrVar,           0},          // 18
      {O::SetSensorMode,        &T::SensorMode,      Op::SensorMode,      0},          // 19
      {O::ClearEvent,           &T::NoSuchOperation, 0,                   0},          // 20
      {O::Loop,                 &T::ProgramOnly,     0,                   0},          // 21
      {O::Wait,                 &T::WaitFor,         Op::Wait,            0},          // 22
      {O::DatalogNext,          &T::LogNext,         Op::DatalogNext,     0},          // 23
      {O::SelectDisplay,        &T::DisplaySource,   Op::Display,         0},          // 24
      {O::SendPBMessage,        &T::Message,         Op::ProgramMessage,  Op::Message}, // 25
      {O::SetSensorType,        &T::SensorType,      Op::SensorType,      0},          // 26
      {O::PlayTone,             &T::Tone,            Op::PlayTone,        0},          // 27
      {O::SetWatch,             &T::Bytes,           Op::SetWatch,        0},          // 28
      {O::SetRetransmitRetries, &T::Retries,         0,                   0},          // 29
      {O::Poll,                 &T::PollValue,       Op::Poll,            0},          // 30
      {O::UploadDatalog,        &T::Datalog,         Op::Upload,          0},          // 31
      {O::BeginOfTask,          &T::Begin,           0,                   0},          // 32
      {O::DeleteTask,           &T::Slots,           Op::DeleteTask,      0},          // 33
      {O::StartTask,            &T::Bytes,           Op::StartTask,       0},          // 34
      {O::StopTask,             &T::Bytes,           Op::StopTask,        0},          // 35
      {O::BeginOfSub,           &T::Begin,           0,                   0},          // 36
      {O::DeleteSub,            &T::Slots,           Op::DeleteSub,       0},          // 37
      {O::Gosub,                &T::ProgramOnly,     0,                   0},          // 38
      {O::ClearSensorValue,     &T::Bytes,           Op::ClearSensor,     0},          // 39
      {O::PlaySystemSound,      &T::Bytes,           Op::SystemSound,     0},          // 40
      {O::ClearTimer,           &T::Bytes,           Op::ClearTimer,      0},          // 41
      {O::PBPowerDownTime,      &T::Bytes,           Op::PowerDown,       0},          // 42
      {O::SelectPrgm,           &T::Slots,           Op::SelectPrgm,      0},          // 43
      {O::SetDatalog,           &T::LogSize,         Op::SetDatalog,      0},          // 44
      {O::PBTxPower,            &T::Bytes,           Op::TxPower,         0},          // 45
      {O::Endloop,              &T::ProgramOnly,     0,                   0},          // 46
      {O::Endwhile,             &T::ProgramOnly,     0,                   0},          // 47
      {O::Endif,                &T::ProgramOnly,     0,                   0},          // 48
      {O::Else,                 &T::ProgramOnly,     0,                   0},          // 49
      {O::DeleteAllTasks,       &T::Slots,           Op::DeleteAllTasks,  0},          // 50
      {O::DeleteAllSubs,        &T::Slots,           Op::DeleteAllSubs,   0},          // 51
      {O::StopAllTasks,         &T::Bytes,           Op::StopAllTasks,    0},          // 52
      {O::OpenPort,             &T::OpenLine,        0,                   0},          // 53
      {O::CheckCabling,         &T::Cabling,         0,                   0},          // 54
      {O::CheckTower,           &T::TowerCheck,      Op::Alive,           0},          // 55
      {O::PBAlive,              &T::Alive,           Op::Alive,           0},          // 56
      {O::ClosePort,            &T::CloseLine,       0,                   0},          // 57
      {O::Endoftask,            &T::EndTask,         0,                   0},          // 58
      {O::EndofSub,             &T::EndSub,          0,                   0},          // 59
      {O::BatteryLevel,         &T::Battery,         Op::Battery,         0},          // 60
      {O::SetComPortNo,         &T::ChoosePort,      0,                   0},          // 61
  };
  // An operation added to the control without a row here stops the build.
  static_assert(std::size(kRows) == std::size(SpiritOps));
  // Each row must stand at the index equal to its operation's value, because the lookup below
  // indexes directly and does not search. A row out of place would run another operation's
  // handler.
  static_assert([] {
    for (size_t i = 0; i < std::size(kRows); ++i)
      if (size_t(kRows[i].Op) != i) return false;
    return true;
  }());
  return kRows[size_t(op)];
}

TSpiritAnswer TTowerSpirit::Carry(const TSpiritCall& call) {
  const TRow& row = RowOf(call.Op);
  if (InBlock()) Compiler.Statement();  // every call inside a block is one statement
  // This must come before the handler is run, since outside a block a handler would send to the
  // brick. Rehearse calls the handler itself and not Carry, so a statement is not counted twice.
  if (Rehearsing()) return Rehearse(call);
  return (this->*row.Run)(call, row);
}

// A new action asks a brick found silent before at least once more; inside a call it changes
// nothing, so that a send into a silent brick still ends at its next record.
void TTowerSpirit::BeginUserAction() {
  if (!InCall()) BrickSilent = false;
}

// Choosing the port already in use changes nothing and leaves an open line open. For another port,
// the silence and the loop counters are dropped, as they tell of the brick reached through the old
// one.
TSpiritAnswer TTowerSpirit::ChoosePort(const TSpiritCall& call, const TRow&) {
  const int16_t port = call.Numbers[0];
  if (port != Port) {
    Tower.Close();
    BrickSilent = false;
    LoopCounters.Forget();
  }
  Port = port;
  return {};
}

// The old line is closed first, so a failed opening leaves the tower closed even if it was open
// before. Failure is told by a false result with the reason in Diagnostic, not by an exception.
TSpiritAnswer TTowerSpirit::OpenLine(const TSpiritCall&, const TRow&) {
  Tower.Close();
  // Without a PortDevice function the name stays empty, which counts as a port that does not
  // exist.
  const QString device = PortDevice ? PortDevice(Port) : QString();
  if (device.isEmpty()) {
    Diagnostic = QStringLiteral("There is no serial port %1 on this machine.").arg(Port);
    return false;
  }
  // Asked before the device is opened, so a refused device is left untouched.
  if (const QString console = ConsoleRefusal(device); !console.isEmpty()) {
    Diagnostic = console;
    return false;
  }
  // What was learned over the previous line may not hold for the brick now in range. The loop
  // counters stay, as only a change of port forgets them here.
  BrickSilent = false;
  KnownMap.reset();
  const bool opened = Tower.Open(device);
  Diagnostic = Tower.Diagnostic();
  return opened;
}

// Goes to the tower directly and not through Ask, so it works while the brick counts as silent and
// does not alter that state.
TSpiritAnswer TTowerSpirit::Cabling(const TSpiritCall&, const TRow&) {
  const bool echoed = Tower.WakeUp();
  Diagnostic = Tower.Diagnostic();
  return echoed;
}

// The Alive opcode serves here for its echo from the tower; the result says nothing about the
// brick, and BrickSilent stays as it was.
TSpiritAnswer TTowerSpirit::TowerCheck(const TSpiritCall&, const TRow& row) {
  const bool exact = Tower.EchoesExactly({row.Opcode});
  Diagnostic = Tower.Diagnostic();
  return exact;
}

// The link test's Alive always goes to the line: it is how a silent brick is found again.
TSpiritAnswer TTowerSpirit::Alive(const TSpiritCall&, const TRow& row) {
  // Ask would refuse this request while BrickSilent is set, so the tower is called directly.
  const TLinkResult result = Tower.Request({row.Opcode}, ImmediateAttempts).Result;
  // Must precede NoteSilence, which keeps this text as the reason shown for later requests that
  // are not sent.
  Diagnostic = Tower.Diagnostic();
  NoteSilence(result);
  // A lost tower also gives false here, whereas Check throws for it.
  return result == TLinkResult::Ok;
}

// Succeeds also when no line was open. The silence and the memory map are left for OpenLine to
// reset.
TSpiritAnswer TTowerSpirit::CloseLine(const TSpiritCall&, const TRow&) {
  Tower.Close();
  return true;
}

// The arguments count retries, so one is added for the first attempt: 2 gives three attempts, and
// a negative number gives one. Values above kMostRetries are cut to it.
TSpiritAnswer TTowerSpirit::Retries(const TSpiritCall& call, const TRow&) {
  ImmediateAttempts = 1 + std::clamp<int>(call.Numbers[0], 0, kMostRetries);
  // This also limits how often SendBlock repeats a block after a checksum error; the firmware
  // download takes it only when it exceeds its own minimum of 4.
  DownloadAttempts = 1 + std::clamp<int>(call.Numbers[1], 0, kMostRetries);
  return true;
}
