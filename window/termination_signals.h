#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as File > Exit does, without its question: the
// port is closed, and an unsaved program is kept where the next start or Open finds it (beside its
// file, or as a program file of its own in the home folder while it has no name; in the program's
// state folder where neither takes it). The exit code is 128 and the signal's number, as a shell
// reports a program ended by it. A signal is served the same way at every moment: before the main
// loop runs, inside any box or dialog, and in the main loop itself.

#include <functional>
#include <optional>

class TFormEditProgram;

// The program's own way out: leaves every event loop under way with the exit code, and keeps the
// code for a start that has not reached its main loop yet.
void LeaveEventLoop(int exitCode);

// The exit code a termination signal asked for; empty while none came.
std::optional<int> TerminationExitCode();

// Called first thing at the start: from now on a signal is kept until a window can end the program
// for it (one that comes while the window is being made ends the program as soon as it is shown).
// False where the system gives no pipe; then the signals keep their default.
bool CatchTerminationSignals();

// From now on the three signals end the program through this window; leave ends it (tests keep
// their own event loops by recording the code instead).
void EndOnTerminationSignals(TFormEditProgram& window, std::function<void(int)> leave = LeaveEventLoop);
