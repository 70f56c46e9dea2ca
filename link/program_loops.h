#pragma once
// The loop-counter rule applied to a whole program before any of it goes out: the driver applies
// it block by block at each download, and so could refuse a task only after its sub was stored.

#include <QString>

#include "checker/command_record.h"

// Why the program must not be sent, naming the task and the sub that together need more loop
// counters than the RCX has, or "" when it may be sent.
QString ProgramLoopClash(const TCommandList& program);
