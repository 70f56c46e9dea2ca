/*
 * Holds the command table as constant data and answers lookups on it by number, by slot and by
 * name. Small constexpr helpers build each row's slot kinds and the source ranges that rows share.
 * Checks at compile time then prove the table's layout, and the lookups lean on those proofs
 * instead of testing again at run time. A name goes through FindCommand, which uses an index
 * grouped by name length, to a command number; CommandRow and SlotKind turn that number into a row
 * or one slot's kind. Nothing here changes after compilation, so the lookups need no setup and no
 * order of calls.
 */
#include "language/command_table.h"

#include <initializer_list>

#include "language/identifier_tables.h"

namespace {

// Source types by their position in identifier category 1.
enum SourceType : int32_t {
  // The values are used as indexes into TSourceRanges, so they must keep matching the category's
  // order. srcTacc, srcTacs, srcMotcur and srcProgram appear in none of the sets below, yet they
  // hold their places so that srcSenval stays 9.
  srcVar = 0, srcTimer = 1, srcCon = 2, srcMotsta = 3, srcRan = 4, srcTacc = 5, srcTacs = 6,
  srcMotcur = 7, srcProgram = 8, srcSenval = 9, srcSentype = 10, srcSenmode = 11, srcSenraw = 12,
  srcBool = 13, srcWatch = 14, srcPbmess = 15,
};

// One entry of a source set: the source type and the lowest and highest number it may carry. Both
// ends count, so {srcVar, 0, 0} admits variable 0 alone.
struct TAllowedSource {
  SourceType Source;
  int32_t Min;
  int32_t Max;
};

// Every source type not listed stays refused.
constexpr TSourceRanges Allow(std::initializer_list<TAllowedSource> allowed) {
  // The empty braces matter: they give unlisted source types their default range, and a constexpr
  // function needs the array initialized here.
  TSourceRanges ranges{};
  // Entries may come in any order because each is stored by its source's value. A source listed
  // twice would keep only its last range.
  for (const TAllowedSource& a : allowed) ranges[a.Source] = {a.Min, a.Max};
  return ranges;
}

// Slot kinds in slot order, the rest pkFree.
constexpr std::array<ParamKind, MaxParamSlots> Slots(std::initializer_list<ParamKind> kinds) {
  // Written out so that a slot without a kind is pkFree whatever that enumerator's value is. A
  // larger MaxParamSlots needs more entries here, as the remaining ones would be zero-initialized
  // instead.
  std::array<ParamKind, MaxParamSlots> slots{pkFree, pkFree, pkFree, pkFree, pkFree};
  int slot = 0;
  // A list longer than MaxParamSlots would write past the array, which constant evaluation
  // rejects, so such a row in the table fails to compile.
  for (ParamKind kind : kinds) slots[slot++] = kind;
  return slots;
}

// For rows that have no pkSource slot.
constexpr TSourceRanges NoSources = Allow({});
// A constant or random power stops at 7, while a variable is limited by its own number, 0 to 31,
// and not by the value it holds when the command runs.
constexpr TSourceRanges PowerSources = Allow({{srcVar, 0, 31}, {srcCon, 0, 7}, {srcRan, 0, 7}});
constexpr TSourceRanges EventSources = Allow({{srcVar, 0, 0}});
// Only things that can be read: constants and random numbers are left out.
constexpr TSourceRanges PollSources = Allow({
    {srcVar, 0, 31}, {srcTimer, 0, 3}, {srcMotsta, 0, 2}, {srcSenval, 0, 2}, {srcSentype, 0, 2},
    {srcSenmode, 0, 2}, {srcSenraw, 0, 2}, {srcBool, 0, 2}, {srcWatch, 0, 0}, {srcPbmess, 0, 0}});
// The poll sources plus constants over the full signed 16-bit range and random numbers, whose
// limit starts at 1.
constexpr TSourceRanges SetVarSources = Allow({
    {srcVar, 0, 31}, {srcTimer, 0, 3}, {srcCon, -32768, 32767}, {srcMotsta, 0, 2},
    {srcRan, 1, 32767}, {srcSenval, 0, 2}, {srcSentype, 0, 2}, {srcSenmode, 0, 2},
    {srcSenraw, 0, 2}, {srcBool, 0, 2}, {srcWatch, 0, 0}, {srcPbmess, 0, 0}});
constexpr TSourceRanges ArithmeticSources = Allow({{srcVar, 0, 31}, {srcCon, -32768, 32767}});
// A constant count may be 0, but a random one needs a limit of at least 1.
constexpr TSourceRanges LoopSources = Allow({{srcVar, 0, 31}, {srcCon, 0, 255}, {srcRan, 1, 255}});
// The SetVar sources without random numbers. While and If have two source and number pairs but one
// set per row, so the same ranges hold on both sides of the operator.
constexpr TSourceRanges CompareSources = Allow({
    {srcVar, 0, 31}, {srcTimer, 0, 3}, {srcCon, -32768, 32767}, {srcMotsta, 0, 2},
    {srcSenval, 0, 2}, {srcSentype, 0, 2}, {srcSenmode, 0, 2}, {srcSenraw, 0, 2},
    {srcBool, 0, 2}, {srcWatch, 0, 0}, {srcPbmess, 0, 0}});
// Unlike a loop count, a constant wait starts at 1, so 0 is refused.
constexpr TSourceRanges WaitSources = Allow({{srcVar, 0, 31}, {srcCon, 1, 32767}, {srcRan, 1, 32767}});
constexpr TSourceRanges DatalogSources = Allow({
    {srcVar, 0, 31}, {srcTimer, 0, 3}, {srcSenval, 0, 2}, {srcWatch, 0, 0}});
constexpr TSourceRanges DisplaySources = Allow({{srcVar, 0, 31}, {srcCon, 0, 6}});
// A constant message has to fit in one unsigned byte.
constexpr TSourceRanges MessageSources = Allow({{srcVar, 0, 31}, {srcCon, 0, 255}});

// Short names that keep the table's rows narrow. A Num right after a Src is bounded by the row's
// source set; a Num with no Src before it is bounded by the row's Max column, as in StartTask with
// 9. Rows without such a Num carry -1 there.
constexpr ParamKind Src = pkSource, Num = pkNumber, Out = pkOutputs, Var = pkVariable;

}  // namespace

// Rows in command-number order; the four reserved numbers have no name and no slots.
// clang-format off
constexpr std::array<TCommandRow, LastCommandNumber> CommandTable = {{
  // No  Name                    Count  Slots                                  Class           Max  Sources
  {  1, "On",                     1, Slots({Out}),                           ccBoth,         -1, NoSources},          //  1 On
  {  2, "Off",                    1, Slots({Out}),                           ccBoth,         -1, NoSources},          //  2 Off
  {  3, "Float",                  1, Slots({Out}),                           ccBoth,         -1, NoSources},          //  3 Float
  {  4, "SetFwd",                 1, Slots({Out}),                           ccBoth,         -1, NoSources},          //  4 SetFwd
  {  5, "SetRwd",                 1, Slots({Out}),                           ccBoth,         -1, NoSources},          //  5 SetRwd
  {  6, "AlterDir",               1, Slots({Out}),                           ccBoth,         -1, NoSources},          //  6 AlterDir
  {  7, "SetPower",               3, Slots({Out, Src, Num}),                 ccBoth,         -1, PowerSources},       //  7 SetPower
  {  8, "",                       0, Slots({}),                              ccNowhere,      -1, NoSources},          //  8 reserved
  {  9, "SetEvent",               3, Slots({Src, Num, pkTime}),              ccImmediate,    -1, EventSources},       //  9 SetEvent
  { 10, "ClearEvent",             2, Slots({Src, Num}),                      ccImmediate,    -1, EventSources},       // 10 ClearEvent
  { 11, "Poll",                   2, Slots({Src, Num}),                      ccBoth,         -1, PollSources},        // 11 Poll
  { 12, "SetVar",                 3, Slots({Var, Src, Num}),                 ccBoth,         -1, SetVarSources},      // 12 SetVar
  { 13, "SumVar",                 3, Slots({Var, Src, Num}),                 ccBoth,         -1, ArithmeticSources},  // 13 SumVar
  { 14, "SubVar",                 3, Slots({Var, Src, Num}),                 ccBoth,         -1, ArithmeticSources},  // 14 SubVar
  { 15, "DivVar",                 3, Slots({Var, Src, Num}),                 ccBoth,         -1, ArithmeticSources},  // 15 DivVar
  { 16, "MulVar",                 3, Slots({Var, Src, Num}),                 ccBoth,         -1, ArithmeticSources},  // 16 MulVar
  { 17, "SgnVar",                 3, Slots({Var, Src, Num}),                 ccBoth,         -1, ArithmeticSources},  // 17 SgnVar
  { 18, "AbsVar",                 3, Slots({Var, Src, Num}),                 ccBoth,         -1, ArithmeticSources},  // 18 AbsVar
  { 19, "AndVar",                 3, Slots({Var, Src, Num}),                 ccBoth,         -1, ArithmeticSources},  // 19 AndVar
  { 20, "OrVar",                  3, Slots({Var, Src, Num}),                 ccBoth,         -1, ArithmeticSources},  // 20 OrVar
  { 21, "Loop",                   2, Slots({Src, Num}),                      ccDownloadable, -1, LoopSources},        // 21 Loop
  { 22, "While",                  5, Slots({Src, Num, pkOperator, Src, Num}), ccDownloadable, -1, CompareSources},    // 22 While
  { 23, "If",                     5, Slots({Src, Num, pkOperator, Src, Num}), ccDownloadable, -1, CompareSources},    // 23 If
  { 24, "Wait",                   2, Slots({Src, Num}),                      ccDownloadable, -1, WaitSources},        // 24 Wait
  { 25, "DatalogNext",            2, Slots({Src, Num}),                      ccBoth,         -1, DatalogSources},     // 25 DatalogNext
  { 26, "SelectDisplay",          2, Slots({Src, Num}),                      ccBoth,         -1, DisplaySources},     // 26 SelectDisplay
  { 27, "SendPBMessage",          2, Slots({Src, Num}),                      ccDownloadable, -1, MessageSources},     // 27 SendPBMessage
  { 28, "BeginOfTask",            1, Slots({Num}),                           ccImmediate,     9, NoSources},          // 28 BeginOfTask
  { 29, "DeleteTask",             1, Slots({Num}),                           ccImmediate,     9, NoSources},          // 29 DeleteTask
  { 30, "StartTask",              1, Slots({Num}),                           ccBoth,          9, NoSources},          // 30 StartTask
  { 31, "ResumeTask",             1, Slots({Num}),                           ccNowhere,       9, NoSources},          // 31 ResumeTask
  { 32, "StopTask",               1, Slots({Num}),                           ccBoth,          9, NoSources},          // 32 StopTask
  { 33, "BeginOfSub",             1, Slots({Num}),                           ccImmediate,     7, NoSources},          // 33 BeginOfSub
  { 34, "DeleteSub",              1, Slots({Num}),                           ccImmediate,     7, NoSources},          // 34 DeleteSub
  { 35, "Gosub",                  1, Slots({Num}),                           ccDownloadable,  7, NoSources},          // 35 Gosub
  { 36, "",                       0, Slots({}),                              ccNowhere,      -1, NoSources},          // 36 reserved
  { 37, "SetSensorType",          2, Slots({Num, pkSensorType}),             ccBoth,          2, NoSources},          // 37 SetSensorType
  { 38, "ClearSensorValue",       1, Slots({Num}),                           ccBoth,          2, NoSources},          // 38 ClearSensorValue
  { 39, "SetSensorMode",          3, Slots({Num, pkSensorMode, pkSlope}),    ccBoth,          2, NoSources},          // 39 SetSensorMode
  { 40, "PlayTone",               2, Slots({pkFrequency, pkTime}),           ccBoth,         -1, NoSources},          // 40 PlayTone
  { 41, "PlaySystemSound",        1, Slots({Num}),                           ccBoth,          5, NoSources},          // 41 PlaySystemSound
  { 42, "ClearTimer",             1, Slots({Num}),                           ccBoth,          3, NoSources},          // 42 ClearTimer
  { 43, "PBPowerDownTime",        1, Slots({pkTime}),                        ccImmediate,    -1, NoSources},          // 43 PBPowerDownTime
  { 44, "SelectPrgm",             1, Slots({Num}),                           ccImmediate,     4, NoSources},          // 44 SelectPrgm
  { 45, "SetWatch",               2, Slots({pkHours, pkMinutes}),            ccBoth,         -1, NoSources},          // 45 SetWatch
  { 46, "SetDatalog",             1, Slots({pkSize}),                        ccImmediate,    -1, NoSources},          // 46 SetDatalog
  { 47, "UploadDatalog",          2, Slots({pkFrom, pkSize}),                ccImmediate,    -1, NoSources},          // 47 UploadDatalog
  { 48, "PBTxPower",              1, Slots({Num}),                           ccBoth,          1, NoSources},          // 48 PBTxPower
  { 49, "",                       0, Slots({}),                              ccNowhere,      -1, NoSources},          // 49 reserved
  { 50, "",                       0, Slots({}),                              ccNowhere,      -1, NoSources},          // 50 reserved
  { 51, "SetRetransmitRetries",   2, Slots({pkRetriesImmediate, pkRetriesDownload}), ccImmediate, -1, NoSources},     // 51 SetRetransmitRetries
  { 52, "Endloop",                1, Slots({pkFree}),                        ccDownloadable, -1, NoSources},          // 52 Endloop
  { 53, "Endwhile",               1, Slots({pkFree}),                        ccDownloadable, -1, NoSources},          // 53 Endwhile
  { 54, "Endif",                  1, Slots({pkFree}),                        ccDownloadable, -1, NoSources},          // 54 Endif
  { 55, "EndofSub",               1, Slots({pkFree}),                        ccImmediate,    -1, NoSources},          // 55 EndofSub
  { 56, "Endoftask",              1, Slots({pkFree}),                        ccImmediate,    -1, NoSources},          // 56 Endoftask
  { 57, "Else",                   1, Slots({pkFree}),                        ccDownloadable, -1, NoSources},          // 57 Else
  { 58, "DeleteAllTasks",         1, Slots({pkFree}),                        ccImmediate,    -1, NoSources},          // 58 DeleteAllTasks
  { 59, "DeleteAllSubs",          1, Slots({pkFree}),                        ccImmediate,    -1, NoSources},          // 59 DeleteAllSubs
  { 60, "StopAllTasks",           1, Slots({pkFree}),                        ccBoth,         -1, NoSources},          // 60 StopAllTasks
}};
// clang-format on

namespace {

// CommandRow finds a row by position alone, so a row inserted, dropped or moved would make numbers
// answer with another command's data. Index 6, for example, must hold number 7, SetPower.
constexpr bool RowsCarryTheirNumbers() {
  for (int i = 0; i < LastCommandNumber; ++i)
    if (CommandTable[i].Number != i + 1) return false;
  return true;
}
static_assert(RowsCarryTheirNumbers(), "row i of CommandTable must describe command i");

// Besides the unused slots, this bounds the count and the name length. The 20 has to agree with
// LongestName below, since names are later filed by length; SetRetransmitRetries uses all 20
// characters.
constexpr bool SlotsBeyondCountAreFree() {
  for (const TCommandRow& row : CommandTable) {
    if (row.ParamCount < 0 || row.ParamCount > MaxParamSlots || row.Name.size() > 20) return false;
    // The count is also the zero-based index of the first unused slot: Poll has 2, so indexes 2 to
    // 4 are tested. A pkFree slot within the count passes, which Endloop and the other rows with
    // one free slot depend on.
    for (int slot = row.ParamCount; slot < MaxParamSlots; ++slot)
      if (row.Kinds[slot] != pkFree) return false;
  }
  return true;
}
static_assert(SlotsBeyondCountAreFree(), "every slot beyond a command's count must be pkFree");

}  // namespace

// Gives a valid reference for every int. Numbers outside the table, such as 0 or 61, get reserved
// row 8, with an empty name and no slots, so the Number in the result can differ from the one
// asked for.
const TCommandRow& CommandRow(int number) {
  constexpr int reserved = 8;
  // Must come before the indexing below, because std::array's operator[] does not check bounds.
  if (number < 1 || number > LastCommandNumber) return CommandTable[reserved - 1];
  return CommandTable[number - 1];
}

// Slots count from 1, so SlotKind(7, 2) reads Kinds[1] of SetPower and gives pkSource. An unknown
// command number falls through to the reserved row and gives pkFree too. That result does not
// prove a slot lies beyond the count, as slot 1 of Endloop is also pkFree.
ParamKind SlotKind(int number, int slot) {
  if (slot < 1 || slot > MaxParamSlots) return pkFree;
  return CommandRow(number).Kinds[slot - 1];
}

namespace {

// The named rows of each name length in ascending number, so a lookup compares only names that
// can match; the first match in number order still wins.
constexpr int LongestName = 20;
// Room per length; the fullest group at present is length 6 with ten names. Each bucket has one
// more entry that must stay 0, so a scan finds an end even in a full bucket.
constexpr int MostNamesOfOneLength = 16;
using TLengthBuckets = std::array<std::array<int8_t, MostNamesOfOneLength + 1>, LongestName + 1>;

// Walks the table once, with used[n] as the next open place in the bucket for length n. On (1) and
// If (23) thus make bucket 2 hold 1, 23 and then zeros. Reserved rows are skipped, or their empty
// names would fill bucket 0. The cast to int8_t loses nothing while command numbers stay at or
// below 127.
constexpr TLengthBuckets BucketsByLength() {
  TLengthBuckets buckets{};
  std::array<int, LongestName + 1> used{};
  for (const TCommandRow& row : CommandTable)
    if (!row.Name.empty()) buckets[row.Name.size()][used[row.Name.size()]++] = static_cast<int8_t>(row.Number);
  return buckets;
}
constexpr TLengthBuckets CommandsByLength = BucketsByLength();

// Guards the index against an overfull bucket and a lost name. The 4 stands for the reserved rows
// 8, 36, 49 and 50, leaving 56 names; giving one of them a name, or reserving another, means
// changing it.
constexpr bool BucketsHoldEveryName() {
  int named = 0;
  for (const auto& bucket : CommandsByLength) {
    // A seventeenth name of one length would land in this last entry and take away the end mark.
    if (bucket[MostNamesOfOneLength] != 0) return false;
    for (int8_t number : bucket) named += number != 0;
  }
  return named == LastCommandNumber - 4;
}
static_assert(BucketsHoldEveryName(), "every named command sits in its length's bucket");

}  // namespace

// Returns the command number, or -1 if no name matches. Callers must test for -1, since CommandRow
// would turn it into the reserved row. The command class plays no part: ResumeTask is found as 31
// although its class is ccNowhere.
int FindCommand(std::string_view name) {
  // Keeps the length a valid bucket index; the array has LongestName + 1 buckets, so 20 itself is
  // allowed.
  if (name.empty() || name.size() > LongestName) return -1;
  for (int8_t number : CommandsByLength[name.size()]) {
    // Buckets fill from the front, so the first 0 ends the names. Going on would index the table
    // at -1.
    if (number == 0) break;
    if (IsSameName(CommandTable[number - 1].Name, name)) return number;
  }
  return -1;
}
