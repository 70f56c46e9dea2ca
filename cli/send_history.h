#pragma once
// kelvaro-cli's send between the runs before and after it: the record of what this machine sent
// to the brick behind the tower device is read and checked against the brick's memory map before
// the send, so that the session's loop-counter check counts it, and follows what went out after.

#include <QString>
#include <optional>

#include "checker/command_record.h"
#include "cli/brick_connection.h"
#include "cli/sent_record.h"
#include "link/link_session.h"

class TSendHistory {
 public:
  // Says in one line which slots' record the brick contradicts and drops them; a brick whose
  // slot or memory map cannot be read gets no record at all, and none is kept after the send.
  TSendHistory(TBrickConnection& link, const TCommandList& program);
  void Sent(const TSendResult& sent);

 private:
  TBrickConnection& Link;
  QString File;               // the record of the device
  TSentRecord Record;
  std::optional<int> Slot;    // the slot the brick is in before the send; none: no record is kept
  std::optional<TProgramPlan> Plan;
};
