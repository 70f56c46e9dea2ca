#pragma once
// The loop-counter rule applied to a whole program before any of it goes out: the driver applies
// it block by block at each download, and so could refuse a task only after its sub was stored.

#include <QString>
#include <optional>

#include "checker/command_record.h"
#include "compiler/loop_counters.h"

// Why the program must not be sent, naming the task and the sub that together need more loop
// counters than the RCX has, or "" when it may be sent. brick: what the control knows the RCX
// holds from earlier sends; a task or sub the program downloads takes the place of the one there.
QString ProgramLoopClash(const TCommandList& program, const std::optional<TLoopCounters>& brick = std::nullopt);
