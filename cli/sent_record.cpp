/*
 * Keeps, per program slot, the size and loop-counter needs of each block sent, as a text file
 * between runs. A run loads it, reconciles it with the brick's memory map and turns it into loop
 * counters for the send. Afterwards the same plan either updates the entries or drops the slots it
 * touched, and the result is saved. Reconcile compares sizes, so Apply must store them as the
 * brick counts them.
 */
#include "cli/sent_record.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include "document/recovery.h"

namespace {

constexpr char kHeader[] = "kelvaro sent record 1";
constexpr int kFields = 5 + TLoopCounters::kSubs;  // slot, task, number, size, counters, calls

// Zero would mean a call made with no counter open, so the array must be filled with kNoCall
// explicitly.
std::array<int, TLoopCounters::kSubs> NoCalls() {
  std::array<int, TLoopCounters::kSubs> calls;
  calls.fill(TCompiledBlock::kNoCall);
  return calls;
}

}  // namespace

QString TSentRecord::FileFor(const QString& device) {
  // 32 hex digits are the first 16 bytes of the digest. The text is hashed as given, so two
  // spellings of one device get two records.
  const QByteArray digest = QCryptographicHash::hash(device.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
  return ProgramStateFolder() + "/sent-" + QString::fromLatin1(digest) + ".txt";
}

// One line a block: slot, 1 for a task or 0 for a sub, number, size, counters, then the calls.
bool TSentRecord::Load(const QString& file) {
  Slots.clear();
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextStream text(&in);
  if (text.readLine() != QLatin1String(kHeader)) return false;
  while (!text.atEnd()) {
    const QStringList fields = text.readLine().split(' ', Qt::SkipEmptyParts);
    std::array<int, kFields> n{};
    bool ok = fields.size() == kFields;
    for (int i = 0; ok && i < kFields; ++i) n[size_t(i)] = fields[i].toInt(&ok);
    // One bad line discards the whole record, including the lines already read.
    if (!ok || n[0] < 0 || n[0] >= TBrickMemoryMap::kSlots) {
      Slots.clear();
      return false;
    }
    TEntry entry{n[3], n[4], NoCalls()};
    std::copy(n.begin() + 5, n.end(), entry.Calls.begin());
    Slots[n[0]][{n[1] != 0, n[2]}] = entry;
  }
  return true;
}

bool TSentRecord::Save(const QString& file) const {
  if (!QDir().mkpath(QFileInfo(file).path())) return false;
  // QSaveFile replaces the old record only at commit, so a failed write leaves the earlier file
  // intact.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  QTextStream text(&out);
  text << kHeader << "\n";
  for (const auto& [slot, blocks] : Slots)
    for (const auto& [key, entry] : blocks) {
      text << slot << ' ' << int(key.first) << ' ' << key.second << ' ' << entry.Size << ' ' << entry.Counters;
      for (int call : entry.Calls) text << ' ' << call;
      text << "\n";
    }
  text.flush();
  return out.commit();
}

std::vector<int> TSentRecord::Reconcile(const TBrickMemoryMap& map) {
  std::vector<int> dropped;
  for (int slot = 0; slot < TBrickMemoryMap::kSlots; ++slot) {
    // Indexing creates a missing slot as empty, which agrees with a brick that holds nothing
    // there.
    const TSlot& known = Slots[slot];
    bool agrees = true;
    // Both directions are needed: this loop finds recorded blocks whose size differs on the brick,
    // the next finds blocks on the brick that the record lacks.
    for (const auto& [key, entry] : known)
      agrees = agrees && map.Block(slot, key.first, key.second).Size == entry.Size;
    for (const TMemoryBlock& block : map.Present())
      agrees = agrees && (block.Slot != slot || known.count({block.Task, block.Number}) == 1);
    if (agrees) continue;
    // What the brick holds there is known by its sizes only: its loops never refuse anything.
    TSlot sizes;
    for (const TMemoryBlock& block : map.Present())
      if (block.Slot == slot) sizes[{block.Task, block.Number}] = TEntry{block.Size, 0, NoCalls()};
    Slots[slot] = std::move(sizes);
    dropped.push_back(slot);
  }
  return dropped;
}

TLoopCounters TSentRecord::Loops(int slot) const {
  TLoopCounters loops;
  for (const auto& [number, blocks] : Slots) {
    loops.SelectSlot(number);
    for (const auto& [key, entry] : blocks) {
      TCompiledBlock block(key.first ? TBlockKind::Task : TBlockKind::Sub, key.second);
      block.Counters = entry.Counters;
      std::copy(entry.Calls.begin(), entry.Calls.end(), block.Calls.begin());
      loops.Downloaded(block);
    }
  }
  // The loop above leaves the last recorded slot selected, so the brick's own is chosen last.
  loops.SelectSlot(slot);
  return loops;
}

void TSentRecord::Apply(const TProgramPlan& plan, int slot) {
  for (const TPlanStep& step : plan) {
    // Looked up anew for each step, because a SelectPrgm step changes slot for those after it.
    TSlot& current = Slots[slot];
    const auto erase = [&](bool task) {
      std::erase_if(current, [task](const auto& item) { return item.first.first == task; });
    };
    switch (step.Op) {
      case TSpiritOp::SelectPrgm: slot = step.Number; break;
      case TSpiritOp::DeleteTask: current.erase({true, step.Number}); break;
      case TSpiritOp::DeleteSub: current.erase({false, step.Number}); break;
      case TSpiritOp::DeleteAllTasks: erase(true); break;
      case TSpiritOp::DeleteAllSubs: erase(false); break;
      default: {
        const TCompiledBlock& block = step.Block;
        const bool task = block.Kind == TBlockKind::Task;
        TEntry& entry = current[{task, block.Number}];
        // A sub takes one byte more than its code, for its return: 20 bytes of code are recorded
        // as 21, a task's 20 as 20. The whole entry is replaced, so no calls of an earlier block
        // with this number remain.
        entry = {static_cast<int>(block.Code.size()) + (task ? 0 : 1), block.Counters, NoCalls()};
        std::copy(block.Calls.begin(), block.Calls.end(), entry.Calls.begin());
      }
    }
  }
}

void TSentRecord::DropSlotsOf(const TProgramPlan& plan, int slot) {
  for (const TPlanStep& step : plan) {
    // Choosing a slot does not drop it, only a step carried out in it does: from slot 0, a plan
    // that selects 2 and then downloads loses slot 2 and keeps 0.
    if (step.Op == TSpiritOp::SelectPrgm) slot = step.Number;
    else Slots.erase(slot);
  }
}
