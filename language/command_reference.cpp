/*
 * Holds the reference texts of the command language as constant tables: what commands do, what
 * parameter kinds, name categories and value sources mean, and the limits that go with commands
 * and kinds. In the command, kind and category tables row i carries number i + 1, and compile-time
 * checks stop the build when a row is out of place. The lookup functions rely on that order to
 * index straight into the tables and hand out references to the rows. A new command, kind or
 * category needs its row at the place its number gives.
 */
#include "language/command_reference.h"

#include <iterator>
#include <tuple>

namespace {

// The default bounds stand for no limit. The row check below takes Max >= Min as a stated range
// and refuses one on a row without text; the reserved rows, such as 8, carry None and have no
// text, so the default must keep Max below Min or the build stops. A range of one value, say {5,
// 5}, would still count as stated.
constexpr TValueBounds None{};
// These ranges belong to the command's row because the kind alone does not settle them: the time
// kind below has no bounds, while SetEvent takes 0 to 10000 and PlayTone 1 to 255, which in
// hundredths of a second is at most 2.55 seconds. A tone time of 0 is out of range, but an idle
// time of 0 is allowed, as it keeps the brick on.
constexpr TValueBounds EventTime{0, 10000}, ToneTime{1, 255}, IdleMinutes{0, 255};
// An upload asks for at least one entry and at most 50. TDatalogReader's kEntriesPerPart is also
// 50, right at the upper end, and nothing here ties the two numbers together, so a change to one
// calls for a look at the other.
constexpr TValueBounds LogSize{0, 1}, UploadCount{1, 50};

}  // namespace

// Rows in command-number order, as the command table; the four reserved numbers say nothing.
// clang-format off
constexpr std::array<TCommandReference, LastCommandNumber> CommandReferences = {{
  // No  Names of its number  Bounds        Does on the brick, then a two-line example
  {  1, icNone,        None,        "Switches the selected outputs on: the motors run with the direction and power they have.", "SetFwd(Motor_a+Motor_c)\nOn(Motor_a+Motor_c)"},  //  1 On
  {  2, icNone,        None,        "Switches the selected outputs off with the brake on: the motors stop at once and hold.", "On(Motor_a)\nOff(Motor_a)"},  //  2 Off
  {  3, icNone,        None,        "Takes the power off the selected outputs without the brake: the motors coast to a stop.", "On(Motor_b)\nFloat(Motor_b)"},  //  3 Float
  {  4, icNone,        None,        "Sets the direction of the selected outputs to forward; a motor running in reverse turns forward at once. It does not switch them on.", "SetFwd(Motor_a+Motor_c)\nOn(Motor_a+Motor_c)"},  //  4 SetFwd
  {  5, icNone,        None,        "Sets the direction of the selected outputs to reverse; it does not switch them on.", "SetRwd(Motor_a)\nOn(Motor_a)"},  //  5 SetRwd
  {  6, icNone,        None,        "Reverses the direction of each selected output.", "On(output_a)\nAlterDir(output_a)"},  //  6 AlterDir
  {  7, icNone,        None,        "Sets the power of the selected outputs, from 0 (weakest) to 7 (full): a constant, a variable's value, or a random number from 0 to the one given.", "SetPower(Motor_a+Motor_c,CON,3)\nOn(Motor_a+Motor_c)"},  //  7 SetPower
  {  8, icNone,        None,        "", ""},  //  8 reserved
  {  9, icNone,        EventTime,   "Kept for programs of the former version: the brick's standard firmware has no event of this form, so nothing is sent for it.", "SetEvent(VAR,0,500)\nClearEvent(VAR,0)"},  //  9 SetEvent
  { 10, icNone,        None,        "Kept for programs of the former version, as SetEvent: nothing is sent for it.", "SetEvent(VAR,0,500)\nClearEvent(VAR,0)"},  // 10 ClearEvent
  { 11, icNone,        None,        "Asks the brick for one value (a variable, a timer, an input, an output's state, the watch or the last message) and reads it back; Send does not show it, the poll panel and kelvaro-cli poll do. Inside a task it is not carried out: a program cannot report to the computer.", "SetVar(3,CON,42)\nPoll(VAR,3)"},  // 11 Poll
  { 12, icNone,        None,        "Sets a variable to a value of any source: a constant, another variable, a timer, an input, a random number from 0 up to the one given, an output's state, the watch or the last message received.", "SetVar(0,CON,100)\nSetVar(1,SENVAL,sensor_2)"},  // 12 SetVar
  { 13, icNone,        None,        "Adds a constant or a variable's value to the variable.", "SetVar(0,CON,10)   {10, and 5 added make 15}\nSumVar(0,CON,5)"},  // 13 SumVar
  { 14, icNone,        None,        "Subtracts a constant or a variable's value from the variable.", "SetVar(0,CON,10)\nSubVar(0,VAR,1)"},  // 14 SubVar
  { 15, icNone,        None,        "Divides the variable by a constant or a variable's value; the remainder is dropped, and a division by 0 leaves the variable as it was.", "SetVar(0,CON,100)   {100 divided by 7 gives 14}\nDivVar(0,CON,7)"},  // 15 DivVar
  { 16, icNone,        None,        "Multiplies the variable by a constant or a variable's value.", "SetVar(0,CON,12)\nMulVar(0,CON,-3)"},  // 16 MulVar
  { 17, icNone,        None,        "Sets the variable to the sign of the value: -1, 0 or 1.", "SetVar(0,CON,-40)   {its sign, -1, goes to variable 1}\nSgnVar(1,VAR,0)"},  // 17 SgnVar
  { 18, icNone,        None,        "Sets the variable to the absolute value of the value (that of -32768 is 32767).", "SetVar(0,CON,-40)   {40 goes to variable 1}\nAbsVar(1,VAR,0)"},  // 18 AbsVar
  { 19, icNone,        None,        "Sets the variable to the bitwise AND of itself and the value.", "SetVar(0,CON,12)   {12 AND 10 is 8}\nAndVar(0,CON,10)"},  // 19 AndVar
  { 20, icNone,        None,        "Sets the variable to the bitwise OR of itself and the value.", "SetVar(0,CON,12)   {12 OR 3 is 15}\nOrVar(0,CON,3)"},  // 20 OrVar
  { 21, icNone,        None,        "Runs the statements up to its Endloop the given number of times, counted once as the loop starts; Loop(CON,forever), a count of 0, repeats them for ever. The brick holds four loop counts at once, so loops nest four deep.", "Loop(CON,3) PlaySystemSound(click_sound)\nEndloop()"},  // 21 Loop
  { 22, icNone,        None,        "Runs the statements up to its Endwhile as long as the comparison of the two values holds, testing before each round.", "While(SENVAL,sensor_1,EQ,CON,0) Wait(CON,10)\nEndwhile()"},  // 22 While
  { 23, icNone,        None,        "Runs the statements up to its Else or Endif when the comparison of the two values holds, else those after its Else, if it has one.", "If(VAR,0,GT,CON,10) PlaySystemSound(beep_sound)\nElse() PlaySystemSound(click_sound) Endif()"},  // 23 If
  { 24, icNone,        None,        "Pauses the task for a time in hundredths of a second (CON 100 is one second): a constant, a variable's value or a random time.", "On(Motor_a)\nWait(CON,200)   {two seconds}"},  // 24 Wait
  { 25, icNone,        None,        "Adds one entry to the brick's datalog: a variable, a timer, an input's value or the watch. When the datalog is full the entry is dropped.", "SetDatalog(1)\nDatalogNext(SENVAL,sensor_2)"},  // 25 DatalogNext
  { 26, icNone,        None,        "Chooses what the brick's display shows: 0 the watch, 1 to 3 inputs 1 to 3, 4 to 6 outputs A to C; a constant or a variable's value.", "SelectDisplay(CON,1)   {input 1, then the watch}\nSelectDisplay(CON,0)"},  // 26 SelectDisplay
  { 27, icNone,        None,        "Sends a message, a number from 0 to 255, over infrared to the bricks in reach, which read it as PBMESS.", "SendPBMessage(CON,7)\nSendPBMessage(VAR,2)"},  // 27 SendPBMessage
  { 28, icTasks,       None,        "Begins a task: the statements up to its Endoftask are compiled and downloaded as task n (Main is task 0) of the current program slot.", "BeginOfTask(Main) PlaySystemSound(beep_sound)\nEndoftask()"},  // 28 BeginOfTask
  { 29, icTasks,       None,        "Removes task n from the current program slot; removing a running task stops all tasks.", "StopTask(Task_1)\nDeleteTask(Task_1)"},  // 29 DeleteTask
  { 30, icTasks,       None,        "Starts task n of the current program slot from its beginning (a running task starts again); a task that is not there is passed over.", "StartTask(Main)\nStartTask(Task_2)"},  // 30 StartTask
  { 31, icTasks,       None,        "Has no operation on the brick: the check refuses it wherever it stands.", "{ResumeTask(Task_1) is refused; start the task again instead:}\nStartTask(Task_1)"},  // 31 ResumeTask
  { 32, icTasks,       None,        "Stops task n.", "StartTask(Task_1)\nStopTask(Task_1)"},  // 32 StopTask
  { 33, icNone,        None,        "Begins a sub: the statements up to its EndofSub are compiled and downloaded as sub n of the current program slot, for tasks to call with Gosub.", "BeginOfSub(1) PlaySystemSound(sweep_up_sound)\nEndofSub()"},  // 33 BeginOfSub
  { 34, icNone,        None,        "Removes sub n from the current program slot.", "DeleteSub(1)\nDeleteSub(2)"},  // 34 DeleteSub
  { 35, icNone,        None,        "Calls sub n and goes on after it when it returns; a sub that is not there is passed over. A sub must not call a sub.", "Gosub(1)\nGosub(2)"},  // 35 Gosub
  { 36, icNone,        None,        "", ""},  // 36 reserved
  { 37, icSensors,     None,        "Tells the brick what is plugged into an input: nothing, a touch switch, a temperature, light or rotation sensor. It also gives the input that sensor's usual mode (raw, boolean, Celsius, percent, angle).", "SetSensorType(sensor_1,switch_type)\nSetSensorType(sensor_2,light_type)"},  // 37 SetSensorType
  { 38, icSensors,     None,        "Sets the input's value back to 0, as for a count or an angle.", "SetSensorMode(sensor_3,trans_count_mode,0)\nClearSensorValue(sensor_3)"},  // 38 ClearSensorValue
  { 39, icSensors,     None,        "Sets how the input's reading becomes its value: raw, boolean, a count of edges or pulses, percent, Celsius, Fahrenheit or angle; a slope above 0 is the change of the raw reading that flips the boolean value, 0 keeps fixed thresholds. It also clears the value.", "SetSensorType(sensor_1,switch_type)\nSetSensorMode(sensor_1,bool_mode,0)"},  // 39 SetSensorMode
  { 40, icNone,        ToneTime,    "Plays a tone of the frequency in Hz for the time in hundredths of a second.", "PlayTone(440,50)   {A for half a second}\nPlayTone(880,25)"},  // 40 PlayTone
  { 41, icSounds,      None,        "Plays one of the brick's six built-in sounds.", "PlaySystemSound(beep_sound)\nPlaySystemSound(sweep_up_sound)"},  // 41 PlaySystemSound
  { 42, icTimers,      None,        "Sets timer n back to 0.", "ClearTimer(timer_1)\nClearTimer(timer_4)"},  // 42 ClearTimer
  { 43, icNone,        IdleMinutes, "Sets after how many idle minutes the brick switches itself off; 0 keeps it on.", "PBPowerDownTime(0)   {never off, then off after 10 idle minutes}\nPBPowerDownTime(10)"},  // 43 PBPowerDownTime
  { 44, icSlots,       None,        "Makes program slot n the current one (the display shows 1 to 5), for the downloads and StartTask that follow; running tasks stop first.", "SelectPrgm(Slot_2)\nStartTask(Main)"},  // 44 SelectPrgm
  { 45, icNone,        None,        "Sets the brick's watch to the hours and minutes given.", "SetWatch(9,30)\nSelectDisplay(CON,0)"},  // 45 SetWatch
  { 46, icNone,        LogSize,     "Makes room for a datalog of the given number of entries, emptying the one before; 0 leaves no datalog.", "SetDatalog(0)\nSetDatalog(1)"},  // 46 SetDatalog
  { 47, icNone,        UploadCount, "Reads datalog entries from the one given on (entry 0 holds the count); Send reads them without showing them, the watch window and kelvaro-cli datalog show them.", "UploadDatalog(0,10)\nUploadDatalog(10,10)"},  // 47 UploadDatalog
  { 48, icRanges,      None,        "Sets the brick's infrared transmit power: small_range (0) or long_range (1).", "PBTxPower(long_range)\nPBTxPower(small_range)"},  // 48 PBTxPower
  { 49, icNone,        None,        "", ""},  // 49 reserved
  { 50, icNone,        None,        "", ""},  // 50 reserved
  { 51, icNone,        None,        "Kelvaro's own setting, nothing is sent: how often a request to the brick (first) and a download frame (second) is tried again when no answer comes, at most 9 times.", "SetRetransmitRetries(3,3)\nPoll(VAR,0)"},  // 51 SetRetransmitRetries
  { 52, icNone,        None,        "Ends the statements of the Loop before it.", "Loop(CON,forever) Wait(CON,100)\nEndloop()"},  // 52 Endloop
  { 53, icNone,        None,        "Ends the statements of the While before it, whose test then runs again.", "While(VAR,0,LT,CON,10) SumVar(0,CON,1)\nEndwhile()"},  // 53 Endwhile
  { 54, icNone,        None,        "Ends the statements of the If before it (and of its Else).", "If(SENVAL,sensor_1,EQ,CON,1) Off(Motor_a)\nEndif()"},  // 54 Endif
  { 55, icNone,        None,        "Ends the sub begun by BeginOfSub, which is then downloaded.", "BeginOfSub(2) ClearTimer(timer_1)\nEndofSub()"},  // 55 EndofSub
  { 56, icNone,        None,        "Ends the task begun by BeginOfTask, which is then downloaded.", "BeginOfTask(Task_1) On(Motor_b)\nEndoftask()"},  // 56 Endoftask
  { 57, icNone,        None,        "Begins the statements that run when the comparison of the If before it does not hold.", "If(VAR,1,GT,CON,0) On(Motor_a)\nElse() Off(Motor_a) Endif()"},  // 57 Else
  { 58, icNone,        None,        "Stops every task and removes all tasks of the current program slot.", "StopAllTasks()\nDeleteAllTasks()"},  // 58 DeleteAllTasks
  { 59, icNone,        None,        "Removes all subs of the current program slot.", "DeleteAllTasks()\nDeleteAllSubs()"},  // 59 DeleteAllSubs
  { 60, icNone,        None,        "Stops every running task.", "StartTask(Main)\nStopAllTasks()"},  // 60 StopAllTasks
}};
// clang-format on

// clang-format off
constexpr std::array<TKindReference, ParamKindCount> KindReferences = {{
  // Kind               Name                Bounds               Holds
  {pkSource,            "source",           None,                "where the value comes from"},                          //  1
  {pkOutputs,           "outputs",          None,                "one, two or three outputs, by name only"},             //  2
  {pkVariable,          "variable",         {NoLowerBound, 31},  "the number of a variable; the brick has 0 to 31"},     //  3
  {pkOperator,          "operator",         {NoLowerBound, 3},   "the comparison"},                                      //  4
  {pkTime,              "time",             None,                "a time"},                                              //  5
  {pkNumber,            "number",           None,                "which one, or the value itself"},                      //  6
  {pkFree,              "",                 None,                "anything, ignored"},                                   //  7
  {pkFrequency,         "frequency",        {1, 20000},          "the tone's frequency in Hz"},                          //  8
  {pkSensorType,        "type",             {0, 4},              "the sensor plugged in"},                               //  9
  {pkSensorMode,        "mode",             {0, 7},              "how the reading becomes the value"},                   // 10
  {pkSlope,             "slope",            {0, 31},             "raw change that flips the boolean value, 0 none"},     // 11
  {pkFrom,              "from",             {0, 32000},          "the first entry to read"},                             // 12
  {pkSize,              "size",             None,                "a number of entries"},                                 // 13
  {pkHours,             "hours",            {0, 23},             "hours of the watch"},                                  // 14
  {pkMinutes,           "minutes",          {0, 59},             "minutes of the watch"},                                // 15
  {pkRetriesImmediate,  "request_retries",  {0, 32767},          "tries again of a request to the brick"},              // 16
  {pkRetriesDownload,   "download_retries", {0, 32767},          "tries again of a download frame"},                    // 17
}};
// clang-format on

// clang-format off
constexpr std::array<TCategoryReference, IdentCategoryCount> CategoryReferences = {{
  // Category      Title            Meaning
  {icSources,      "Sources",       "Where a value comes from. The number after a source says which one (a variable, a timer, an input, an output) or, after CON, is the value itself."},  //  1
  {icSlots,        "Program slots", "The brick's five program slots, for SelectPrgm."},  //  2
  {icTasks,        "Tasks",         "The ten task numbers of a program slot; Main is task 0."},  //  3
  {icSounds,       "Sounds",        "The brick's built-in sounds, for PlaySystemSound."},  //  4
  {icSensors,      "Inputs",        "The three inputs, where sensors are plugged in."},  //  5
  {icTimers,       "Timers",        "The brick's four timers."},  //  6
  {icRanges,       "Ranges",        "The infrared transmit power, for PBTxPower."},  //  7
  {icSensorTypes,  "Sensor types",  "What is plugged into an input, for SetSensorType."},  //  8
  {icSensorModes,  "Sensor modes",  "How an input's reading becomes its value, for SetSensorMode."},  //  9
  {icForever,      "Forever",       "The count of a Loop that never ends: Loop(CON,forever)."},  // 10
  {icOperators,    "Comparisons",   "The comparison of While and If: GT greater than, LT less than, EQ equal to, NE not equal to."},  // 11
  {icMotors,       "Motors",        "A selection of one, two or three outputs, for the output commands; the order of the names does not matter to the brick."},  // 12
  {icOutputs,      "Outputs",       "The same selections as Motors under other names; a three-output name is known only as its first 23 characters."},  // 13
}};
// clang-format on

constexpr std::array<std::string_view, SourceTypeCount> SourceMeanings = {
    "a variable; the number is the variable, 0 to 31",                      //  0 VAR
    "a timer; the number is the timer, 0 to 3",                             //  1 TIMER
    "the number itself",                                                    //  2 CON
    "an output's state (power, direction, on or off); the number is the output, 0 to 2 for A to C",  //  3 MOTSTA
    "a random number up to the number",                                     //  4 RAN
    "not on the RCX; no command takes it",                                  //  5 TACC
    "not on the RCX; no command takes it",                                  //  6 TACS
    "not on the RCX; no command takes it",                                  //  7 MOTCUR
    "the current program slot; no command takes it",                        //  8 PROGRAM
    "an input's value in its mode; the number is the input, 0 to 2",        //  9 SENVAL
    "an input's sensor type; the number is the input",                      // 10 SENTYPE
    "an input's mode; the number is the input",                             // 11 SENMODE
    "an input's raw reading, 0 to 1023; the number is the input",           // 12 SENRAW
    "an input's boolean value, 0 or 1; the number is the input",            // 13 BOOL
    "the watch, in minutes",                                                // 14 WATCH
    "the last message received over infrared, 0 to 255",                    // 15 PBMESS
};

namespace {

// The reference array takes its length from LastCommandNumber, so this holds the command table to
// the same length. The size is read from the table's type and decltype does not evaluate the
// table, so its declaration is enough. CommandReference depends on this, as it uses a number taken
// from one table as a place in the other.
static_assert(std::tuple_size_v<decltype(CommandTable)> == std::size(CommandReferences),
              "one description for every row of the command table");

// The command table's contents are not visible here at compile time; the reference test holds
// the rows to its names, kinds and limits.
constexpr bool ReferenceRowsCarryTheirNumbers() {
  // Walks the rows at compile time and gives up at the first one that breaks a rule. The number
  // check catches a row left out, doubled or swapped: without row 8, index 7 would hold number 9
  // where 8 is expected. Too many rows would not fit the array and would not compile at all.
  for (int i = 0; i < LastCommandNumber; ++i) {
    const TCommandReference& row = CommandReferences[i];
    // Description and example come as a pair: both filled, as for 1, or both empty, as for 8.
    // Comparing the two empty() results refuses a row that has just one of them. The texts
    // themselves are not judged, so an example that names the wrong command would still pass.
    if (row.Number != i + 1 || row.Does.empty() != row.Example.empty()) return false;
    // A stated range with no text to go with it is refused. Row 40 has 1 to 255 and a description,
    // so it passes; row 8 has neither and passes too; a range put on row 8 would fail.
    if (row.Bounds.Max >= row.Bounds.Min && row.Does.empty()) return false;
  }
  return true;
}
// The check runs inside the compiler, so a broken row costs a failed build and nothing at run
// time. CommandReference takes Number - 1 as the index on the strength of it.
static_assert(ReferenceRowsCarryTheirNumbers(), "row i describes command i, with an example where it says anything");

// Fixes from both sides which numbers are without text: the first loop wants the four named ones
// empty, and the count after it wants no others empty. Giving a reserved number a meaning
// therefore takes three changes together: its row, the list in the loop and the 4 in the return
// line.
constexpr bool ReservedNumbersSayNothing() {
  for (int number : {8, 36, 49, 50})
    if (!CommandReferences[number - 1].Does.empty()) return false;
  // The loop above cannot see a description missing elsewhere, so the filled rows are counted.
  // !empty() is a bool and adds 1 for a row with text and 0 for one without.
  int described = 0;
  for (const TCommandReference& row : CommandReferences) described += !row.Does.empty();
  // With 60 numbers the count has to be 56. As the four reserved rows are already known to be
  // empty, 56 filled rows can only be all the others; blanking row 20, say, would leave 55 and
  // fail.
  return described == LastCommandNumber - 4;
}
// Emptying both texts of a row gets past the earlier pair check, since two empty fields agree;
// this assertion is what stops it.
static_assert(ReservedNumbersSayNothing(), "the four reserved numbers, and only they, have no description");

// Holds the other two lookup tables to their enumerations, as the command rows are held to their
// numbers. Kinds and categories count from 1, so pkSource sits at index 0 and pkRetriesDownload,
// the 17th, at index 16. Only the order is tested here, not the names, bounds or texts.
constexpr bool KindRowsCarryTheirKinds() {
  // A kind's place in the table is its value, so the row for a new kind goes where the enumeration
  // puts it. If rows 5 and 6 were swapped, the comparison would fail at i = 4.
  for (int i = 0; i < ParamKindCount; ++i)
    if (KindReferences[i].Kind != i + 1) return false;
  for (int i = 0; i < IdentCategoryCount; ++i)
    if (CategoryReferences[i].Category != i + 1) return false;
  return true;
}
static_assert(KindRowsCarryTheirKinds(), "row i describes kind i, and category i");

}  // namespace

// Finds the row by position, without a search: pkSlope, value 11, gives index 10. The reference
// points into the constant table, so it stays valid for the whole run and the caller owns nothing.
const TKindReference& KindReference(ParamKind kind) {
  // Values below 1 or above 17 have no row, and indexing with them would leave the array. They get
  // the pkFree row at index 6 instead, whose name is empty and whose text says that anything is
  // taken and ignored, so the caller has no null to test for.
  if (kind < 1 || kind > ParamKindCount) return KindReferences[pkFree - 1];
  return KindReferences[kind - 1];
}

const TCategoryReference& CategoryReference(IdentCategory category) {
  // The fallback here is a real category, the Sources row at index 0, not a neutral one. A result
  // of Sources may therefore come from icSources or from a value outside 1 to 13, and a caller to
  // whom that matters has to test the category before the call.
  if (category < 1 || category > IdentCategoryCount) return CategoryReferences[0];
  return CategoryReferences[category - 1];
}

// Goes through the command table and not straight to the array, so a number is resolved in one
// place for both tables. The text returned belongs to the row CommandRow hands back, whatever
// number was asked for.
const TCommandReference& CommandReference(int number) {
  // The row's Number, not the argument, is the index, less 1 because commands count from 1: Wait
  // is 24 and stands at index 23. There is no range test here, so CommandRow has to return a row
  // numbered 1 to 60. When it returns a reserved row, the description and example are empty, and
  // callers have to expect that.
  return CommandReferences[CommandRow(number).Number - 1];
}
