#pragma once
// What to tell the user about a brick that answers from its ROM alone.

#include <QString>

#include "link/spirit.h"

// After the brick answered Alive: the advice to show when it reports firmware 0.0 (the tooltip of
// the link test's RCX line, the refusal of a send, a line of "alive"); "" when it has firmware or
// its versions could not be read.
QString MissingFirmwareAdvice(TSpirit& spirit);
