#pragma once
// Where each statement of a sent program went on the brick: per task or sub, the byte-code offsets
// each statement's instructions occupy, paired with the statement's place in the program editor.
// Built from the checked records the way a send compiles them, without a brick: the tower driver
// compiles the blocks and hands each one over as it closes.

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "checker/command_record.h"

struct TMappedStatement {
  bool Sub = false;
  int Number = 0;          // the task's or sub's number
  size_t Begin = 0;        // its bytes [Begin, End) in the block; empty for a statement without code
  size_t End = 0;
  bool Closing = false;    // the block's Endoftask or EndofSub: where the block ends
  int Record = 0;          // index into the program's records
  int32_t StartPos = 0;    // the statement's first character in the program editor
  int32_t EndPos = 0;      // its ")"
};

// A checker position (counting from 1, a line break counting two) as a 0-based line and column of
// the editor's lines; a statement's position is that of the blanks in front of it, which are
// stepped over. Line -1 when the position lies past the lines.
struct TEditorSpot {
  int Line = -1;
  int Column = 0;
};
TEditorSpot StatementSpot(const QStringList& lines, int32_t position);
// The checker position of a 0-based line and column, the inverse of the above.
int32_t CheckerPosition(const QStringList& lines, int line, int column);
// The checker position of a 0-based line's statement, its leading blanks stepped over, as a click
// in the margin beside that line names it; -1 when the line is not among the lines.
int32_t LineStatementPosition(const QStringList& lines, int line);

class TStatementMap {
 public:
  static TStatementMap Build(const TCommandList& program);

  bool Empty() const { return Statements.empty(); }
  const std::vector<TMappedStatement>& All() const { return Statements; }
  // The statement a task stands at: the one whose bytes hold `offset`; for a task in a Wait
  // (whose offset is already past it), the Wait; at the block's end, its closing statement.
  const TMappedStatement* At(bool sub, int number, size_t offset, bool waiting = false) const;
  // The statement with code that the editor position lies in, or nullptr: a statement carried out
  // at once, a closing one or one without code has no place on the brick to stop at.
  const TMappedStatement* Containing(int32_t position) const;

 private:
  std::vector<TMappedStatement> Statements;  // block by block, in the order of the records
};
