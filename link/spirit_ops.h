#pragma once
// The brick control's operations as data: one row per operation, in the control's own order, with
// the shape of its arguments and its result. A call is an operation with its arguments, so that
// one routine can carry out, record or pass on any of them.

#include <QString>
#include <QVariant>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

enum class TSpiritOp : uint8_t {
  On, Off, Float, SetFwd, SetRwd, AlterDir, SetPower,
  If, While,
  SetEvent, SetVar, SumVar, SubVar, DivVar, MulVar, SgnVar, AbsVar, AndVar, OrVar, SetSensorMode,
  ClearEvent, Loop, Wait, DatalogNext, SelectDisplay, SendPBMessage, SetSensorType, PlayTone, SetWatch,
  SetRetransmitRetries, Poll, UploadDatalog,
  BeginOfTask, DeleteTask, StartTask, StopTask, BeginOfSub, DeleteSub, Gosub, ClearSensorValue,
  PlaySystemSound, ClearTimer, PBPowerDownTime, SelectPrgm, SetDatalog, PBTxPower,
  Endloop, Endwhile, Endif, Else, DeleteAllTasks, DeleteAllSubs, StopAllTasks, OpenPort, CheckCabling,
  CheckTower, PBAlive, ClosePort, Endoftask, EndofSub, BatteryLevel,
  SetComPortNo,
};

// What an operation gives back.
enum class TSpiritResult : uint8_t {
  Flag,     // carried out or not
  Value,    // a 16-bit value
  Entries,  // the datalog's entries
  Nothing,  // the port number's setting
};

struct TSpiritOpRow {
  TSpiritOp Op;
  const char* Name;      // the operation's name in the control
  bool Motors;           // the first argument is a text of motor digits
  int Numbers;           // 16-bit arguments after it
  TSpiritResult Result;
};

constexpr TSpiritOpRow SpiritOps[] = {
    // operation                        name                    motors numbers result
    {TSpiritOp::On,                   "On",                   true,  0, TSpiritResult::Flag},     // 0
    {TSpiritOp::Off,                  "Off",                  true,  0, TSpiritResult::Flag},     // 1
    {TSpiritOp::Float,                "Float",                true,  0, TSpiritResult::Flag},     // 2
    {TSpiritOp::SetFwd,               "SetFwd",               true,  0, TSpiritResult::Flag},     // 3
    {TSpiritOp::SetRwd,               "SetRwd",               true,  0, TSpiritResult::Flag},     // 4
    {TSpiritOp::AlterDir,             "AlterDir",             true,  0, TSpiritResult::Flag},     // 5
    {TSpiritOp::SetPower,             "SetPower",             true,  2, TSpiritResult::Flag},     // 6
    {TSpiritOp::If,                   "If",                   false, 5, TSpiritResult::Flag},     // 7
    {TSpiritOp::While,                "While",                false, 5, TSpiritResult::Flag},     // 8
    {TSpiritOp::SetEvent,             "SetEvent",             false, 3, TSpiritResult::Flag},     // 9
    {TSpiritOp::SetVar,               "SetVar",               false, 3, TSpiritResult::Flag},     // 10
    {TSpiritOp::SumVar,               "SumVar",               false, 3, TSpiritResult::Flag},     // 11
    {TSpiritOp::SubVar,               "SubVar",               false, 3, TSpiritResult::Flag},     // 12
    {TSpiritOp::DivVar,               "DivVar",               false, 3, TSpiritResult::Flag},     // 13
    {TSpiritOp::MulVar,               "MulVar",               false, 3, TSpiritResult::Flag},     // 14
    {TSpiritOp::SgnVar,               "SgnVar",               false, 3, TSpiritResult::Flag},     // 15
    {TSpiritOp::AbsVar,               "AbsVar",               false, 3, TSpiritResult::Flag},     // 16
    {TSpiritOp::AndVar,               "AndVar",               false, 3, TSpiritResult::Flag},     // 17
    {TSpiritOp::OrVar,                "OrVar",                false, 3, TSpiritResult::Flag},     // 18
    {TSpiritOp::SetSensorMode,        "SetSensorMode",        false, 3, TSpiritResult::Flag},     // 19
    {TSpiritOp::ClearEvent,           "ClearEvent",           false, 2, TSpiritResult::Flag},     // 20
    {TSpiritOp::Loop,                 "Loop",                 false, 2, TSpiritResult::Flag},     // 21
    {TSpiritOp::Wait,                 "Wait",                 false, 2, TSpiritResult::Flag},     // 22
    {TSpiritOp::DatalogNext,          "DatalogNext",          false, 2, TSpiritResult::Flag},     // 23
    {TSpiritOp::SelectDisplay,        "SelectDisplay",        false, 2, TSpiritResult::Flag},     // 24
    {TSpiritOp::SendPBMessage,        "SendPBMessage",        false, 2, TSpiritResult::Flag},     // 25
    {TSpiritOp::SetSensorType,        "SetSensorType",        false, 2, TSpiritResult::Flag},     // 26
    {TSpiritOp::PlayTone,             "PlayTone",             false, 2, TSpiritResult::Flag},     // 27
    {TSpiritOp::SetWatch,             "SetWatch",             false, 2, TSpiritResult::Flag},     // 28
    {TSpiritOp::SetRetransmitRetries, "SetRetransmitRetries", false, 2, TSpiritResult::Flag},     // 29
    {TSpiritOp::Poll,                 "Poll",                 false, 2, TSpiritResult::Value},    // 30
    {TSpiritOp::UploadDatalog,        "UploadDatalog",        false, 2, TSpiritResult::Entries},  // 31
    {TSpiritOp::BeginOfTask,          "BeginOfTask",          false, 1, TSpiritResult::Flag},     // 32
    {TSpiritOp::DeleteTask,           "DeleteTask",           false, 1, TSpiritResult::Flag},     // 33
    {TSpiritOp::StartTask,            "StartTask",            false, 1, TSpiritResult::Flag},     // 34
    {TSpiritOp::StopTask,             "StopTask",             false, 1, TSpiritResult::Flag},     // 35
    {TSpiritOp::BeginOfSub,           "BeginOfSub",           false, 1, TSpiritResult::Flag},     // 36
    {TSpiritOp::DeleteSub,            "DeleteSub",            false, 1, TSpiritResult::Flag},     // 37
    {TSpiritOp::Gosub,                "Gosub",                false, 1, TSpiritResult::Flag},     // 38
    {TSpiritOp::ClearSensorValue,     "ClearSensorValue",     false, 1, TSpiritResult::Flag},     // 39
    {TSpiritOp::PlaySystemSound,      "PlaySystemSound",      false, 1, TSpiritResult::Flag},     // 40
    {TSpiritOp::ClearTimer,           "ClearTimer",           false, 1, TSpiritResult::Flag},     // 41
    {TSpiritOp::PBPowerDownTime,      "PBPowerDownTime",      false, 1, TSpiritResult::Flag},     // 42
    {TSpiritOp::SelectPrgm,           "SelectPrgm",           false, 1, TSpiritResult::Flag},     // 43
    {TSpiritOp::SetDatalog,           "SetDatalog",           false, 1, TSpiritResult::Flag},     // 44
    {TSpiritOp::PBTxPower,            "PBTxPower",            false, 1, TSpiritResult::Flag},     // 45
    {TSpiritOp::Endloop,              "Endloop",              false, 0, TSpiritResult::Flag},     // 46
    {TSpiritOp::Endwhile,             "Endwhile",             false, 0, TSpiritResult::Flag},     // 47
    {TSpiritOp::Endif,                "Endif",                false, 0, TSpiritResult::Flag},     // 48
    {TSpiritOp::Else,                 "Else",                 false, 0, TSpiritResult::Flag},     // 49
    {TSpiritOp::DeleteAllTasks,       "DeleteAllTasks",       false, 0, TSpiritResult::Flag},     // 50
    {TSpiritOp::DeleteAllSubs,        "DeleteAllSubs",        false, 0, TSpiritResult::Flag},     // 51
    {TSpiritOp::StopAllTasks,         "StopAllTasks",         false, 0, TSpiritResult::Flag},     // 52
    {TSpiritOp::OpenPort,             "OpenPort",             false, 0, TSpiritResult::Flag},     // 53
    {TSpiritOp::CheckCabling,         "CheckCabling",         false, 0, TSpiritResult::Flag},     // 54
    {TSpiritOp::CheckTower,           "CheckTower",           false, 0, TSpiritResult::Flag},     // 55
    {TSpiritOp::PBAlive,              "PBAlive",              false, 0, TSpiritResult::Flag},     // 56
    {TSpiritOp::ClosePort,            "ClosePort",            false, 0, TSpiritResult::Flag},     // 57
    {TSpiritOp::Endoftask,            "Endoftask",            false, 0, TSpiritResult::Value},    // 58
    {TSpiritOp::EndofSub,             "EndofSub",             false, 0, TSpiritResult::Value},    // 59
    {TSpiritOp::BatteryLevel,         "BatteryLevel",         false, 0, TSpiritResult::Value},    // 60
    {TSpiritOp::SetComPortNo,         "SetComPortNo",         false, 1, TSpiritResult::Nothing},  // 61
};

static_assert(std::size(SpiritOps) == size_t(TSpiritOp::SetComPortNo) + 1);
constexpr bool SpiritOpsInOrder() {
  for (size_t i = 0; i < std::size(SpiritOps); ++i)
    if (size_t(SpiritOps[i].Op) != i) return false;
  return true;
}
static_assert(SpiritOpsInOrder());

constexpr const TSpiritOpRow& SpiritOpRow(TSpiritOp op) { return SpiritOps[size_t(op)]; }

// One call on the control: the operation and its arguments in the control's order.
struct TSpiritCall {
  TSpiritOp Op = TSpiritOp::PBAlive;
  QString Motors;                     // the outputs of an output operation ("0", "02")
  std::array<int16_t, 5> Numbers{};   // the 16-bit arguments, as many as the operation takes
};

// What a call gave back. A handler returns its flag or its value as it is: the answer takes either.
struct TSpiritAnswer {
  TSpiritAnswer() = default;
  TSpiritAnswer(bool done) : Done(done) {}
  TSpiritAnswer(int16_t value) : Value(value) {}
  TSpiritAnswer(QVariant entries) : Entries(std::move(entries)) {}

  bool Done = false;    // a flag operation was carried out
  int16_t Value = 0;    // Poll, Endoftask, EndofSub, BatteryLevel
  QVariant Entries;     // UploadDatalog
};
