#pragma once
// How long the rest of a send takes. Each record counts once, at the call that puts it on the
// line: a record outside a block at its own call, a block's records at the block's close, where
// the driver downloads the whole block. The pace is that of the records on the line so far, or
// the line's own before any has gone.

#include <QElapsedTimer>
#include <chrono>
#include <vector>

#include "checker/command_record.h"

class TSendPace {
 public:
  // The send of this program starts now.
  void Start(const TCommandList& program);
  // The call of the record of this 0-based index is over.
  void CallEnded(int index);
  // The time still to go, the call under way counted as far as it went.
  std::chrono::milliseconds TimeLeft() const;

 private:
  std::vector<int> OnLineAfter;  // per record: the records on the line once its call is over
  int Total = 0;
  int OnLine = 0;                // records on the line so far
  qint64 SpentMs = 0;            // the time until the last call ended
  QElapsedTimer Clock;
};
