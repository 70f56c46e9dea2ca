#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as File > Exit does, without its question: the
// port is closed, and an unsaved program is kept where Open finds it (beside its file, or as a
// program file of its own in the home folder while it has no name). The exit code is 128 and the
// signal's number, as a shell reports a program ended by it.

#include <functional>

class TFormEditProgram;

// The program's own way out: leaves the event loop with the exit code.
void LeaveEventLoop(int exitCode);

// From now on the three signals end the program through this window; leave ends it (tests keep
// their own event loops by recording the code instead).
void EndOnTerminationSignals(TFormEditProgram& window, std::function<void(int)> leave = LeaveEventLoop);
