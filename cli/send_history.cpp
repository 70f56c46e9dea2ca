/*
 * Brackets one send with the record of earlier ones. The constructor plans the program, reads the
 * brick's slot and memory map, reconciles the loaded record and hands its loops to the session.
 * Sent then takes the result and updates and saves the record. Slot is also the switch: while it
 * is empty, Sent does nothing.
 */
#include "cli/send_history.h"

#include <QStringList>

#include "cli/cli_messages.h"
#include "link/send_program.h"

namespace {

constexpr int16_t kProgramSlot = 8;

std::optional<int> BrickSlot(TSpirit& spirit) {
  try {
    return spirit.Poll(kProgramSlot, 0);
  } catch (const TSpiritError&) {
    return std::nullopt;
  }
}

QString SlotList(const std::vector<int>& numbers) {
  QStringList names;
  for (int slot : numbers) names << QString::number(slot);
  return names.join(", ");
}

}  // namespace

TSendHistory::TSendHistory(TBrickConnection& link, const TCommandList& program)
    : Link(link), File(TSentRecord::FileFor(link.Ports->Device(link.Spirit->ComPortNo()))) {
  TSpirit& spirit = *Link.Spirit;
  Plan = spirit.Rehearse([&] {
    for (int i = 0; i < program.Records(); ++i) SendRecord(spirit, program.CommandList[i]);
  });
  Slot = BrickSlot(spirit);
  const std::optional<TBrickMemoryMap> map = Slot ? spirit.ReadMemoryMap() : std::nullopt;
  if (!Plan || !map) {
    Slot.reset();
    return;
  }
  const bool kept = Record.Load(File);
  const std::vector<int> dropped = Record.Reconcile(*map);
  // Without a loaded record, Reconcile reports each slot where the brick holds blocks, so the
  // message is held back then.
  if (kept && !dropped.empty())
    Say(QStringLiteral("the RCX holds tasks or subs in slot %1 that this machine's record of its sends does not: "
                       "that record is dropped, and only what is known is checked")
            .arg(SlotList(dropped)));
  spirit.AdoptLoops(Record.Loops(*Slot));
}

void TSendHistory::Sent(const TSendResult& sent) {
  if (!Slot || sent.End == TSendEnd::Refused) return;
  // Slot is where the brick stood before the send; the plan's own slot choices are followed from
  // there.
  if (sent.End == TSendEnd::AllSent && sent.DownloadsFailed == 0) Record.Apply(*Plan, *Slot);
  else Record.DropSlotsOf(*Plan, *Slot);
  if (!Record.Save(File)) Say(QStringLiteral("the record of this send could not be written to %1").arg(File));
}
