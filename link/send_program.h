#pragma once
// Sending a checked program: each command record becomes exactly one call on the brick control.

#include "checker/command_record.h"
#include "link/spirit.h"

// Issues the record's call, the operation named after its command with the record's parameters
// (their low 16 bits; an output selector as its motor digits). ResumeTask, the reserved numbers and
// any number outside 1 to 60 make no call. Results are not looked at; an error the control raises
// passes on. Returns whether a call was made.
bool SendRecord(TSpirit& spirit, const TCommandRecord& record);
