#include "features/statement_map.h"

#include <algorithm>

#include "driver/tower_spirit.h"
#include "language/command_table.h"
#include "link/send_program.h"

namespace {

bool Opens(int32_t command) { return command == cmdBeginOfTask || command == cmdBeginOfSub; }
bool Closes(int32_t command) { return command == cmdEndoftask || command == cmdEndofSub; }

}  // namespace

// Each call inside a block is one statement to the driver, so the spans of a closed block pair in
// order with the records of it that made a call. A block the brick cannot hold has no spans.
TStatementMap TStatementMap::Build(const TCommandList& program) {
  TStatementMap map;
  TTowerSpirit spirit([](int) { return QString(); });
  std::vector<int> calls;  // records of the open block that made a call
  spirit.OnBlock = [&](const TCompiledBlock& block) {
    if (!block.Refusal.empty() || block.Statements.size() != calls.size()) return;
    for (size_t i = 0; i < calls.size(); ++i) {
      const TCommandRecord& r = program.CommandList[static_cast<size_t>(calls[i])];
      map.Statements.push_back({block.Kind == TBlockKind::Sub, block.Number, block.Statements[i].Begin,
                                block.Statements[i].End, Closes(r.Command), calls[i], r.StartPos, r.EndPos});
    }
  };
  bool inBlock = false;
  for (int i = 0; i < program.Records(); ++i) {
    const TCommandRecord& record = program.CommandList[static_cast<size_t>(i)];
    if (Opens(record.Command)) calls.clear();
    if (!inBlock && !Opens(record.Command)) continue;  // carried out at once: nothing on the brick
    if (!Opens(record.Command)) calls.push_back(i);  // before the call: the closing one hands the block over
    try {
      if (!SendRecord(spirit, record) && !Opens(record.Command)) calls.pop_back();
    } catch (const TSpiritError&) {
    }
    inBlock = !Closes(record.Command);
  }
  return map;
}

TEditorSpot StatementSpot(const QStringList& lines, int32_t position) {
  int32_t at = position - 1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (at < line.size() + 2) {
      int column = std::min<int>(at, int(line.size()));
      while (column < line.size() && line[column].isSpace()) ++column;
      return {int(i), column};
    }
    at -= int32_t(line.size() + 2);
  }
  return {};
}

int32_t CheckerPosition(const QStringList& lines, int line, int column) {
  int32_t position = 1;
  for (int i = 0; i < line && i < lines.size(); ++i) position += int32_t(lines[i].size() + 2);
  return position + column;
}

int32_t LineStatementPosition(const QStringList& lines, int line) {
  if (line < 0 || line >= lines.size()) return -1;
  int column = 0;
  while (column < lines[line].size() && lines[line][column].isSpace()) ++column;
  return CheckerPosition(lines, line, column);
}

const TMappedStatement* TStatementMap::At(bool sub, int number, size_t offset, bool waiting) const {
  if (waiting && offset > 0) --offset;
  const TMappedStatement* closing = nullptr;
  for (const TMappedStatement& s : Statements) {
    if (s.Sub != sub || s.Number != number) continue;
    if (offset >= s.Begin && offset < s.End) return &s;
    if (s.Closing) closing = &s;
  }
  return closing && offset >= closing->Begin ? closing : nullptr;
}

const TMappedStatement* TStatementMap::Containing(int32_t position) const {
  for (const TMappedStatement& s : Statements)
    if (!s.Closing && s.End > s.Begin && position >= s.StartPos && position <= s.EndPos) return &s;
  return nullptr;
}
