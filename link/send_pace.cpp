#include "link/send_pace.h"

#include <algorithm>

#include "language/command_table.h"
#include "tower/tower_line.h"

namespace {

// A record takes about four bytes of code or of message; each byte goes with its complement, and
// frame, reply and turnaround add about as much again (a simulated brick at 2400 baud: 79 ms a
// record in a block, 102 ms an immediate one).
constexpr auto kRecordOnLine = std::chrono::duration_cast<std::chrono::milliseconds>(4 * 4 * kLineByteTime);

}  // namespace

void TSendPace::Start(const TCommandList& program) {
  Total = program.Records();
  OnLineAfter.assign(size_t(Total), 0);
  int waiting = 0;  // records of the open block, on the line at its close
  int onLine = 0;
  bool open = false;
  for (int i = 0; i < Total; ++i) {
    const int32_t command = program.CommandList[size_t(i)].Command;
    if (command == cmdBeginOfTask || command == cmdBeginOfSub) {
      onLine += waiting;  // a block begun again drops the unfinished one: nothing of it is to come
      waiting = 0;
      open = true;
    }
    if (!open) {
      ++onLine;
    } else if (++waiting; command == cmdEndoftask || command == cmdEndofSub) {
      onLine += waiting;
      waiting = 0;
      open = false;
    }
    OnLineAfter[size_t(i)] = onLine;
  }
  OnLine = 0;
  SpentMs = 0;
  Clock.start();
}

void TSendPace::CallEnded(int index) {
  if (index < 0 || index >= Total) return;
  OnLine = OnLineAfter[size_t(index)];
  SpentMs = Clock.elapsed();
}

std::chrono::milliseconds TSendPace::TimeLeft() const {
  const std::chrono::milliseconds pace =
      OnLine > 0 && SpentMs > 0 ? std::chrono::milliseconds(SpentMs / OnLine) : kRecordOnLine;
  const std::chrono::milliseconds inCall(Clock.isValid() ? Clock.elapsed() - SpentMs : 0);
  return std::max(std::chrono::milliseconds(0), pace * (Total - OnLine) - inCall);
}
