#pragma once
// The reference of RCX Code as text, made from the command table, the identifier tables and the
// descriptions beside them: docs/rcx-code.md and the window's reference are its Markdown, the man
// page its roff, the pick lists' tooltips its signatures. Nothing here is written twice, so none of
// them can say other than the check.

#include <cstdint>
#include <string>
#include <vector>

#include "language/command_table.h"

// Numbers a parameter takes; Label names the source they follow, or is empty.
struct TParamRange {
  std::string Label;
  int32_t Min;  // NoLowerBound where the check refuses only numbers above Max
  int32_t Max;
};

struct TParamEntry {
  int Slot;                         // 1..5
  ParamKind Kind;
  std::string Name;                 // from the kind, numbered where a command has two of one kind
  std::string Values;               // what may be written, as the reference shows it
  std::string Holds;                // what it stands for
  std::vector<TParamRange> Ranges;  // a source slot: the allowed sources' own numbers
};

struct TCommandEntry {
  int Number;
  std::string Name;
  std::string Signature;  // "SetPower(outputs, source, number)"
  std::string Place;      // where the command may stand
  std::string Does;
  std::string Example;    // two lines
  std::vector<TParamEntry> Params;  // slots that hold something
};

// The entry of a command number; empty names for a reserved number.
TCommandEntry DescribeCommand(int number);

// Every named command, in number order.
std::vector<TCommandEntry> CommandEntries();

// The signature and one line per parameter, for a pick-list row; "" for a name that is no command.
std::string CommandTooltip(int number);

// The whole reference as Markdown (headings "###" per command and per identifier category).
std::string MarkdownReference();

// The same reference as a man page section (roff, "man" macros), beginning with ".SH".
std::string RoffReference();
