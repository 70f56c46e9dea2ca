#pragma once
// The commands of RCX Code: for every command number its name, its parameter slots, where it may
// stand and its numeric limits. The number is a command's identity everywhere: the scanner stores
// it, parameter validation and the block check read its row, the sender picks the call by it.

#include <array>
#include <cstdint>
#include <string_view>

constexpr int LastCommandNumber = 60;  // commands are numbered 1 to 60
constexpr int MaxParamSlots = 5;
constexpr int SourceTypeCount = 16;  // source types 0 to 15 (identifier category 1)

// The commands the checker, the sender and the session tell apart by number (their rows' numbers).
enum CommandNumber : int32_t {
  cmdLoop = 21, cmdWhile = 22, cmdIf = 23, cmdBeginOfTask = 28, cmdDeleteTask = 29, cmdBeginOfSub = 33,
  cmdDeleteSub = 34, cmdGosub = 35, cmdSelectPrgm = 44, cmdEndloop = 52, cmdEndwhile = 53, cmdEndif = 54,
  cmdEndofSub = 55, cmdEndoftask = 56, cmdElse = 57, cmdDeleteAllTasks = 58, cmdDeleteAllSubs = 59,
};

// What one parameter slot holds; the stored numbers are those of the program's tables.
enum ParamKind : int32_t {
  pkSource = 1,            // a source type allowed for the command
  pkOutputs = 2,           // a motor or output selection, by name only
  pkVariable = 3,          // a variable number, at most 31
  pkOperator = 4,          // a logical operator, at most 3
  pkTime = 5,              // a time, bounds by command
  pkNumber = 6,            // bounded by the source before it, or by NumberMax
  pkFree = 7,              // anything; nothing is stored
  pkFrequency = 8,         // a tone frequency
  pkSensorType = 9,        // a sensor type
  pkSensorMode = 10,       // a sensor mode
  pkSlope = 11,            // a sensor slope
  pkFrom = 12,             // first datalog entry to upload
  pkSize = 13,             // datalog size or upload count
  pkHours = 14,            // hours of the watch
  pkMinutes = 15,          // minutes of the watch
  pkRetriesImmediate = 16, // first parameter of SetRetransmitRetries
  pkRetriesDownload = 17,  // second parameter of SetRetransmitRetries
};

// Where a command may stand, as the block check reads it.
enum CommandClass : int16_t {
  ccNowhere = 0,       // any use fails the block check
  ccDownloadable = 1,  // only inside a task or sub
  ccImmediate = 2,     // only outside tasks and subs
  ccBoth = 3,          // anywhere
};

// The numbers that may follow a source slot; Max -1 means the source type is refused.
struct TSourceRange {
  int32_t Min = 0;
  int32_t Max = -1;
};
using TSourceRanges = std::array<TSourceRange, SourceTypeCount>;

struct TCommandRow {
  int32_t Number;
  std::string_view Name;  // as stored, at most 20 characters; empty for a reserved number
  int32_t ParamCount;
  std::array<ParamKind, MaxParamSlots> Kinds;  // Kinds[0] is slot 1; pkFree beyond ParamCount
  CommandClass Class;
  int16_t NumberMax;  // bound of a pkNumber slot that follows no source slot; -1 without one
  TSourceRanges SourceRange;  // per source type, for commands with a pkSource slot
};

extern const std::array<TCommandRow, LastCommandNumber> CommandTable;

// The row of a command number; numbers outside 1..60 get the row of a reserved number.
const TCommandRow& CommandRow(int number);

// Kind of slot 1..5 of a command; pkFree for any slot or number outside the table.
ParamKind SlotKind(int number, int slot);

// The command number of a name (ASCII letters without regard to case, whole name), or -1.
int FindCommand(std::string_view name);
