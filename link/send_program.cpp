#include "link/send_program.h"

#include <array>
#include <iterator>

#include "link/motor_digits.h"

namespace {

using TParams = std::array<int32_t, 5>;
using TSend = void (*)(TSpirit&, const TParams&);

// The control takes 16-bit operands: a 32-bit parameter passes its low 16 bits.
int16_t P(const TParams& p, int slot) { return static_cast<int16_t>(p[slot - 1]); }
QString Motors(const TParams& p) { return MotorDigits(p[0]); }

struct TSendRow {
  int Command;  // the command number, equal to the row's place in the table
  TSend Send;   // the one call; nullptr: the brick has no operation for it
};

// Why a table: every command number maps to one operation with its arguments in the command's
// parameter order, and nothing else is ever sent.
// Command  Call
// clang-format off
constexpr TSendRow SendTable[] = {
    {0, nullptr},
    {1, [](TSpirit& s, const TParams& p) { s.On(Motors(p)); }},                                   // 1 On
    {2, [](TSpirit& s, const TParams& p) { s.Off(Motors(p)); }},                                  // 2 Off
    {3, [](TSpirit& s, const TParams& p) { s.Float(Motors(p)); }},                                // 3 Float
    {4, [](TSpirit& s, const TParams& p) { s.SetFwd(Motors(p)); }},                               // 4 SetFwd
    {5, [](TSpirit& s, const TParams& p) { s.SetRwd(Motors(p)); }},                               // 5 SetRwd
    {6, [](TSpirit& s, const TParams& p) { s.AlterDir(Motors(p)); }},                             // 6 AlterDir
    {7, [](TSpirit& s, const TParams& p) { s.SetPower(Motors(p), P(p, 2), P(p, 3)); }},           // 7 SetPower
    {8, nullptr},                                                                                 // 8 reserved
    {9, [](TSpirit& s, const TParams& p) { s.SetEvent(P(p, 1), P(p, 2), P(p, 3)); }},             // 9 SetEvent
    {10, [](TSpirit& s, const TParams& p) { s.ClearEvent(P(p, 1), P(p, 2)); }},                   // 10 ClearEvent
    {11, [](TSpirit& s, const TParams& p) { s.Poll(P(p, 1), P(p, 2)); }},                         // 11 Poll
    {12, [](TSpirit& s, const TParams& p) { s.SetVar(P(p, 1), P(p, 2), P(p, 3)); }},              // 12 SetVar
    {13, [](TSpirit& s, const TParams& p) { s.SumVar(P(p, 1), P(p, 2), P(p, 3)); }},              // 13 SumVar
    {14, [](TSpirit& s, const TParams& p) { s.SubVar(P(p, 1), P(p, 2), P(p, 3)); }},              // 14 SubVar
    {15, [](TSpirit& s, const TParams& p) { s.DivVar(P(p, 1), P(p, 2), P(p, 3)); }},              // 15 DivVar
    {16, [](TSpirit& s, const TParams& p) { s.MulVar(P(p, 1), P(p, 2), P(p, 3)); }},              // 16 MulVar
    {17, [](TSpirit& s, const TParams& p) { s.SgnVar(P(p, 1), P(p, 2), P(p, 3)); }},              // 17 SgnVar
    {18, [](TSpirit& s, const TParams& p) { s.AbsVar(P(p, 1), P(p, 2), P(p, 3)); }},              // 18 AbsVar
    {19, [](TSpirit& s, const TParams& p) { s.AndVar(P(p, 1), P(p, 2), P(p, 3)); }},              // 19 AndVar
    {20, [](TSpirit& s, const TParams& p) { s.OrVar(P(p, 1), P(p, 2), P(p, 3)); }},               // 20 OrVar
    {21, [](TSpirit& s, const TParams& p) { s.Loop(P(p, 1), P(p, 2)); }},                         // 21 Loop
    {22, [](TSpirit& s, const TParams& p) { s.While(P(p, 1), P(p, 2), P(p, 3), P(p, 4), P(p, 5)); }},  // 22 While
    {23, [](TSpirit& s, const TParams& p) { s.If(P(p, 1), P(p, 2), P(p, 3), P(p, 4), P(p, 5)); }},     // 23 If
    {24, [](TSpirit& s, const TParams& p) { s.Wait(P(p, 1), P(p, 2)); }},                         // 24 Wait
    {25, [](TSpirit& s, const TParams& p) { s.DatalogNext(P(p, 1), P(p, 2)); }},                  // 25 DatalogNext
    {26, [](TSpirit& s, const TParams& p) { s.SelectDisplay(P(p, 1), P(p, 2)); }},                // 26 SelectDisplay
    {27, [](TSpirit& s, const TParams& p) { s.SendPBMessage(P(p, 1), P(p, 2)); }},                // 27 SendPBMessage
    {28, [](TSpirit& s, const TParams& p) { s.BeginOfTask(P(p, 1)); }},                           // 28 BeginOfTask
    {29, [](TSpirit& s, const TParams& p) { s.DeleteTask(P(p, 1)); }},                            // 29 DeleteTask
    {30, [](TSpirit& s, const TParams& p) { s.StartTask(P(p, 1)); }},                             // 30 StartTask
    {31, nullptr},                                                                                // 31 ResumeTask
    {32, [](TSpirit& s, const TParams& p) { s.StopTask(P(p, 1)); }},                              // 32 StopTask
    {33, [](TSpirit& s, const TParams& p) { s.BeginOfSub(P(p, 1)); }},                            // 33 BeginOfSub
    {34, [](TSpirit& s, const TParams& p) { s.DeleteSub(P(p, 1)); }},                             // 34 DeleteSub
    {35, [](TSpirit& s, const TParams& p) { s.Gosub(P(p, 1)); }},                                 // 35 Gosub
    {36, nullptr},                                                                                // 36 reserved
    {37, [](TSpirit& s, const TParams& p) { s.SetSensorType(P(p, 1), P(p, 2)); }},                // 37 SetSensorType
    {38, [](TSpirit& s, const TParams& p) { s.ClearSensorValue(P(p, 1)); }},                      // 38 ClearSensorValue
    {39, [](TSpirit& s, const TParams& p) { s.SetSensorMode(P(p, 1), P(p, 2), P(p, 3)); }},       // 39 SetSensorMode
    {40, [](TSpirit& s, const TParams& p) { s.PlayTone(P(p, 1), P(p, 2)); }},                     // 40 PlayTone
    {41, [](TSpirit& s, const TParams& p) { s.PlaySystemSound(P(p, 1)); }},                       // 41 PlaySystemSound
    {42, [](TSpirit& s, const TParams& p) { s.ClearTimer(P(p, 1)); }},                            // 42 ClearTimer
    {43, [](TSpirit& s, const TParams& p) { s.PBPowerDownTime(P(p, 1)); }},                       // 43 PBPowerDownTime
    {44, [](TSpirit& s, const TParams& p) { s.SelectPrgm(P(p, 1)); }},                            // 44 SelectPrgm
    {45, [](TSpirit& s, const TParams& p) { s.SetWatch(P(p, 1), P(p, 2)); }},                     // 45 SetWatch
    {46, [](TSpirit& s, const TParams& p) { s.SetDatalog(P(p, 1)); }},                            // 46 SetDatalog
    {47, [](TSpirit& s, const TParams& p) { s.UploadDatalog(P(p, 1), P(p, 2)); }},                // 47 UploadDatalog
    {48, [](TSpirit& s, const TParams& p) { s.PBTxPower(P(p, 1)); }},                             // 48 PBTxPower
    {49, nullptr},                                                                                // 49 reserved
    {50, nullptr},                                                                                // 50 reserved
    {51, [](TSpirit& s, const TParams& p) { s.SetRetransmitRetries(P(p, 1), P(p, 2)); }},         // 51 SetRetransmitRetries
    {52, [](TSpirit& s, const TParams&) { s.Endloop(); }},                                        // 52 Endloop
    {53, [](TSpirit& s, const TParams&) { s.Endwhile(); }},                                       // 53 Endwhile
    {54, [](TSpirit& s, const TParams&) { s.Endif(); }},                                          // 54 Endif
    {55, [](TSpirit& s, const TParams&) { s.EndofSub(); }},                                       // 55 EndofSub
    {56, [](TSpirit& s, const TParams&) { s.Endoftask(); }},                                      // 56 Endoftask
    {57, [](TSpirit& s, const TParams&) { s.Else(); }},                                           // 57 Else
    {58, [](TSpirit& s, const TParams&) { s.DeleteAllTasks(); }},                                 // 58 DeleteAllTasks
    {59, [](TSpirit& s, const TParams&) { s.DeleteAllSubs(); }},                                  // 59 DeleteAllSubs
    {60, [](TSpirit& s, const TParams&) { s.StopAllTasks(); }},                                   // 60 StopAllTasks
};
// clang-format on

static_assert(std::size(SendTable) == 61);
constexpr bool RowsInNumberOrder() {
  for (int i = 0; i < int(std::size(SendTable)); ++i)
    if (SendTable[i].Command != i) return false;
  return true;
}
static_assert(RowsInNumberOrder());

}  // namespace

bool SendRecord(TSpirit& spirit, const TCommandRecord& record) {
  if (record.Command < 1 || record.Command >= int32_t(std::size(SendTable))) return false;
  const TSend send = SendTable[record.Command].Send;
  if (!send) return false;
  send(spirit, record.Params);
  return true;
}
