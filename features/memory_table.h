#pragma once
// The brick's memory map as the user reads it: one row per slot with the tasks and subs it holds
// and their sizes, then the datalog, the free bytes and the whole. The command line prints these
// rows; the remote control's memory view shows them beside its bar.

#include <QString>
#include <QStringList>

#include "link/memory_map.h"

// "task 0 (12 bytes)", "sub 3 (6 bytes)"
QString BlockText(const TMemoryBlock& block);

// The table, a header first: "Slot 1  18 bytes  task 0 (12 bytes), sub 3 (6 bytes)", "Datalog  33 bytes",
// "Free  6000 bytes", "Total  6144 bytes".
QStringList MemoryTable(const TBrickMemoryMap& map);

// The free bytes in one line, as the memory bar and the status line say them: "77 of 100 bytes free".
QString FreeText(const TBrickMemoryMap& map);
