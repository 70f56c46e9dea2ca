/*
 * Turns a memory map into text in fixed columns. The table first gathers the blocks by slot, then
 * writes a header, one row per slot and the closing totals, with Row and Bytes doing the padding.
 */
#include "features/memory_table.h"

namespace {

// The number takes 6 places and " bytes" 6 more, which makes the 12 characters the header reserves
// for its size column.
QString Bytes(int bytes) { return QStringLiteral("%1 bytes").arg(bytes, 6); }

QString Row(const QString& what, int bytes, const QString& holds = {}) {
  QString row = QStringLiteral("%1 %2").arg(what, -8).arg(Bytes(bytes));
  if (!holds.isEmpty()) row += "  " + holds;
  return row;
}

}  // namespace

QString BlockText(const TMemoryBlock& block) {
  return QStringLiteral("%1 %2 (%3 bytes)").arg(block.Task ? "task" : "sub").arg(block.Number).arg(block.Size);
}

QStringList MemoryTable(const TBrickMemoryMap& map) {
  QStringList held[TBrickMemoryMap::kSlots];
  // Slot indexes the array directly, so it must lie below kSlots.
  for (const TMemoryBlock& block : map.Present()) held[block.Slot] << BlockText(block);
  QStringList table{QStringLiteral("%1 %2  %3").arg("Memory", -8).arg("  size", 12).arg("holds")};
  for (int slot = 0; slot < TBrickMemoryMap::kSlots; ++slot)
    table << Row(QStringLiteral("Slot %1").arg(slot + 1), map.SlotBytes(slot),
                 held[slot].isEmpty() ? QStringLiteral("empty") : held[slot].join(", "));
  table << Row("Datalog", map.DatalogBytes()) << Row("Free", map.FreeBytes()) << Row("Total", map.TotalBytes());
  return table;
}

QString FreeText(const TBrickMemoryMap& map) {
  return QStringLiteral("%1 of %2 bytes free").arg(map.FreeBytes()).arg(map.TotalBytes());
}
