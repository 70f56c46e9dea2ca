#pragma once
// "Project" > "Simulated brick": starts kelvaro-brick, the simulated brick in a window of its own,
// makes its device port 1 for this run and runs the link test on it. The simulated brick is a
// separate program that the window uses as it would use a separate device; nothing of it is
// linked in here.

#include <QString>

// The kelvaro-brick to start: the one installed beside the running program, else the one in the
// build tree; empty when there is none.
QString SimulatedBrickProgram();
