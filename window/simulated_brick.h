#pragma once
// "Project" > "Simulated brick": starts kelvaro-brick, the simulated brick in a window of its own,
// makes its device port 1 for this run and runs the link test on it. The simulated brick is a
// separate program that the window uses as it would use a separate device; nothing of it is
// linked in here.

#include <QString>

class QAction;
class QMenu;
class TFormEditProgram;

// Adds the item to the menu.
QAction* AddSimulatedBrickItem(TFormEditProgram& form, QMenu* menu);
// The kelvaro-brick to start: the one installed beside the running program, else the one in the
// build tree; empty when there is none.
QString SimulatedBrickProgram();
// Starts the simulated brick (or takes the one already started), makes it port 1 and runs the
// link test; an error box when it cannot be started.
void SimulatedBrick1Click(TFormEditProgram& form);
