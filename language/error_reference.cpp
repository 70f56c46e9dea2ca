/*
 * Holds the wording of the reference's error section as two constant tables: what causes each
 * error, and what the check accepts although the brick does not take it. MarkdownReference and
 * RoffReference walk both tables in stored order and add the markup, so the entries carry none of
 * their own. An error row is joined with its message text by using Code as an index into
 * ErrorMessages, which is why position and code must agree; a check at compile time enforces that.
 * The included header declares both tables extern, and that gives these constexpr definitions
 * external linkage; without it they would be local to this file and the writers could not link to
 * them.
 */
#include "language/error_reference.h"

// Rows in code order, as ErrorMessages.
// clang-format off
constexpr std::array<TErrorReference, ErrorCodeCount> ErrorReferences = {{
  // Code  Cause, then a two-line example that gives the error
  { 0, "The program editor holds nothing. A text of comments or empty lines only passes.", ""},
  { 1, "A ( stands where a command name should: at the start, or right after a statement's ).", "On(Motor_a)\n(Motor_b)"},
  { 2, "A ( stands right after a ( or a , where a parameter should.", "On(Motor_a)\nOn((Motor_b)"},
  { 3, "The name before ( is no command. A tab before a statement, or text after the ) of the statement before, becomes part of the name.", "On(Motor_a)\nSetPwr(Motor_a,CON,3)"},
  { 4, "A second ( in one statement: a statement cannot stand inside another's parentheses.", "On(Motor_a)\nOn(On(Motor_b))"},
  { 5, "A ) stands where a command name should: no statement is open.", "On(Motor_a))\nOff(Motor_a)"},
  { 6, "Empty parentheses, or a , right before the ), for a command that takes parameters.", "On(Motor_a)\nOff()"},
  { 7, "More parameters than the command takes (told at the ), or at the sixth , of a statement).", "On(Motor_a)\nOff(Motor_a,Motor_b)"},
  { 8, "Fewer parameters than the command takes.", "On(Motor_a)\nSetVar(1,CON)"},
  { 9, "No check gives it.", ""},
  {10, "The last parameter of a statement is a number or name outside what its slot takes.", "SetPower(Motor_a,CON,3)\nSetPower(Motor_a,CON,9)"},
  {11, "A ) in a statement that has no (.", "On(Motor_a)\nOff)"},
  {12, "A , stands where a command name should.", "On(Motor_a)\n,Off(Motor_a)"},
  {13, "A , right after a ( or a ,: a parameter is missing.", "On(Motor_a)\nSetVar(1,,5)"},
  {14, "A , after a name without (.", "On(Motor_a)\nOff,Motor_a)"},
  {15, "A parameter before a , is a number or name outside what its slot takes.", "SetVar(1,CON,5)\nSetVar(32,CON,5)"},
  {16, "A 1501st statement: a program holds at most 1500.", ""},
  {17, "The text ends inside a statement or a comment, or with anything but comments and line breaks after the last ), a blank included.", "On(Motor_a)\nOff(Motor_a"},
  {18, "No check gives it.", ""},
  {19, "A source slot holds a name that is no source and no user string.", "SetVar(1,CON,5)\nSetVar(1,CONST,5)"},
  {20, "A number slot holds a name of none of its lists and no user string, or a user string of a negative value.", "StartTask(Main)\nStartTask(Task_10)"},
  {21, "No command of the table gives it: it guards a number slot that has no source before it and no bound of its own.", ""},
  {22, "An outputs slot holds anything but a name of Motors or Outputs, a number included.", "On(Motor_a)\nOn(Motor_d)"},
  {23, "A variable slot holds a name that is no source name and no user string.", "SetVar(1,CON,5)\nSetVar(x,CON,5)"},
  {24, "A comparison slot holds a name other than GT, LT, EQ, NE and the user strings.", "While(VAR,1,GE,CON,0)\nEndwhile()"},
  {25, "A time slot holds a name other than GT, LT, EQ, NE and the user strings.", "PlayTone(440,50)\nPlayTone(440,long)"},
  {26, "A frequency slot holds a name other than GT, LT, EQ, NE and the user strings.", "PlayTone(440,50)\nPlayTone(high,50)"},
  {27, "A sensor type slot holds a name that is no sensor type and no user string.", "SetSensorType(sensor_1,switch_type)\nSetSensorType(sensor_2,touch_type)"},
  {28, "A sensor mode slot holds a name that is no sensor mode and no user string.", "SetSensorMode(sensor_1,bool_mode,0)\nSetSensorMode(sensor_1,on_mode,0)"},
  {29, "A slope slot holds a name other than GT, LT, EQ, NE and the user strings.", "SetSensorMode(sensor_1,bool_mode,0)\nSetSensorMode(sensor_1,bool_mode,steep)"},
  {30, "The first entry of UploadDatalog is a name other than GT, LT, EQ, NE and the user strings.", "SetDatalog(1)\nUploadDatalog(first,1)"},
  {31, "A size slot holds a name other than GT, LT, EQ, NE and the user strings.", "SetDatalog(1)\nSetDatalog(full)"},
  {32, "The hours of SetWatch are a name other than GT, LT, EQ, NE and the user strings.", "SetWatch(9,30)\nSetWatch(noon,0)"},
  {33, "The minutes of SetWatch are a name other than GT, LT, EQ, NE and the user strings.", "SetWatch(9,30)\nSetWatch(9,half)"},
  {34, "A count of SetRetransmitRetries is a name other than GT, LT, EQ, NE and the user strings.", "SetRetransmitRetries(3,3)\nSetRetransmitRetries(many,3)"},
  {35, "A Loop, While or If, or an Else, with no statement of the block check after it: the block is never closed.", "BeginOfTask(Main) Loop(CON,3)\nEndoftask()"},
  {36, "An Endloop, Endwhile, Endif or Else with no Loop, While or If left open before it.", "BeginOfTask(Main) Endloop()\nEndoftask()"},
  {37, "A closer of another kind than the block open before it: Endloop closes Loop, Endwhile While, Endif If.", "BeginOfTask(Main) Loop(CON,3)\nEndif() Endoftask()"},
  {38, "A BeginOfTask inside a task or sub.", "BeginOfTask(Main)\nBeginOfTask(Task_1)"},
  {39, "A BeginOfSub inside a task or sub.", "BeginOfTask(Main)\nBeginOfSub(1)"},
  {40, "An Endoftask inside a sub, or the program ends inside a sub.", "BeginOfSub(1)\nEndoftask()"},
  {41, "An Endoftask outside a task.", "On(Motor_a)\nEndoftask()"},
  {42, "An EndofSub inside a task, or the program ends inside a task.", "BeginOfTask(Main)\nEndofSub()"},
  {43, "An EndofSub outside a sub.", "On(Motor_a)\nEndofSub()"},
  {44, "A command that is carried out only at once, or nowhere, stands inside a task or sub.", "BeginOfTask(Main) SetEvent(VAR,0,500)\nEndoftask()"},
  {45, "A command that can only be downloaded, or stand nowhere, stands outside tasks and subs.", "On(Motor_a)\nLoop(CON,3)"},
}};
// clang-format on

namespace {

// Compares the position of a row with the code written in it, and refuses a row without a cause.
// With row 12 left out, index 12 would hold code 13 and the result is false. With a row missing at
// the end, the array still has its full size and the last element is filled with code 0 and empty
// texts, so it fails at index 45. An empty Example is no fault here: errors 0, 9, 16, 18 and 21
// have none, and the writers then leave out the example block.
constexpr bool RowsCarryTheirCodes() {
  // The bound is the constant that also sizes ErrorMessages, so the two tables grow together.
  // Raising it to 47 for a new text without adding a row here makes index 46 a zero-filled
  // element, whose code 0 differs from 46, and the build stops.
  for (int i = 0; i < ErrorCodeCount; ++i)
    if (ErrorReferences[i].Code != i || ErrorReferences[i].Cause.empty()) return false;
  // From here on ErrorReferences[12] is known to describe error 12. The wording and the examples
  // are not examined: the header promises that an example gives exactly its error, so a changed
  // bound or message has to be compared with the rows by hand. The example of error 10, for
  // instance, rests on SetPower taking 3 after CON and refusing 9.
  return true;
}
// This runs while compiling, so ErrorReferences has to stay constexpr; as a plain const array it
// could not be read in a constant expression. ErrorLine relies on the result, since it indexes
// ErrorMessages with Code and makes no bounds test of its own: codes equal to the positions 0 to
// 45 cannot leave that array.
static_assert(RowsCarryTheirCodes(), "row i describes error i, one row for every text of ErrorMessages");

}  // namespace

// Neighbouring string literals join into one fact, and the comma alone ends it. A comma lost
// between two facts would merge them and leave the last element an empty text, which still
// compiles and prints as an empty bullet. The size 11 must match the extern declaration in the
// header, so a new fact changes both places. Each fact becomes one list item: the Markdown writer
// puts it after "- " unchanged, the roff writer passes it through Roff. A fact should therefore
// hold no line break and nothing that Markdown would read as markup.
constexpr std::array<std::string_view, 11> CheckFacts = {
    "A variable slot takes every number up to 31, negative ones too: SetVar(-1,CON,1) passes, and so "
    "does SetVar($FFFFFFFF,CON,1), as $FFFFFFFF is -1. It also takes the source names: SetVar(TIMER,CON,5) "
    "sets variable 1. The brick has the variables 0 to 31 only: outside a task Send carries nothing out "
    "for another one and goes on; a task or sub that holds one cannot be sent (\"the RCX cannot hold a "
    "variable operation the brick cannot do\"): Send refuses the whole program before anything goes out, "
    "and the RCX keeps what it had.",
    "The comparison of While and If takes GT, LT, EQ, NE or any number up to 3, negative ones too: "
    "While(VAR,1,-1,CON,0) passes. A task or sub that holds another comparison than 0 to 3 cannot be "
    "sent (\"the RCX cannot hold an unknown comparison\"): Send refuses the whole program before anything "
    "goes out, and the RCX keeps what it had.",
    "A number slot takes the names of Program slots, Tasks, Sounds, Inputs, Timers, Ranges, Sensor types, "
    "Sensor modes and Forever, whatever they mean there, for the number they stand for: StartTask(Slot_5) "
    "starts task 4, and ClearTimer(sensor_3) clears timer 2.",
    "A user string stands for its value in every slot that takes names; one of a negative value is never "
    "found, and its slot gives its own error: with #define(minus,-4), StartTask(minus) gives error 20, "
    "\"unknown number identifier\".",
    "An outputs slot takes no number, but it takes a user string of any value that is not negative, "
    "unchecked: with #define(big,20), On(big) passes. Outputs are 0 to 14: outside a task Send carries "
    "nothing out for another value and goes on; a task or sub that holds one cannot be sent (\"the "
    "RCX cannot hold a command on no output\"): Send refuses the whole program before anything goes out, "
    "and the RCX keeps what it had.",
    "A blank after the last statement, or a last line of blanks, begins a statement that never ends: error "
    "17, \"syntaxe error\". Empty lines and comments may follow the last statement.",
    "Only the blank separates words: a tab is an ordinary character. A tab before a statement becomes part "
    "of its name (error 3), a tab in a parameter part of the parameter.",
    "\"ClearPBMessage\", which the command list offers, is no command: a statement using it gives error 3, "
    "\"Unknown command\".",
    "Blocks are paired over the whole program, and an Else is taken between any opener and its closer: a "
    "Loop in one task with its Endloop in a later one passes, and so does Loop, Else, Endloop. Send refuses "
    "a program with such a task before anything goes out (\"the RCX cannot hold a loop, while or if left "
    "open\", or \"Else without its opening\"), and the RCX keeps what it had.",
    "Loops nest to any depth in the check, but the brick holds four loop counts: a task with a fifth counted "
    "Loop inside four others cannot be sent (\"more than four nested loops\"): Send refuses the whole "
    "program before anything goes out, and the RCX keeps what it had. Loop(CON,forever) needs no count.",
    "A Gosub inside a sub passes the check; the brick's subs cannot call subs, so that sub cannot be sent "
    "(\"a sub that calls a sub\"): Send refuses the whole program before anything goes out, and the RCX "
    "keeps what it had.",
};
