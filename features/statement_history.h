#pragma once
// The statement line's earlier lines, newest last, kept between runs in the program's settings as
// the tower's choice is. Up walks back through them, Down forward again to the line being typed.

#include <QString>
#include <QStringList>

class TStatementHistory {
 public:
  static constexpr int kKept = 100;

  // The lines of earlier runs.
  TStatementHistory();

  // A line carried out: it becomes the newest (once), the walk starts again from the end, and the
  // settings keep it.
  void Add(const QString& line);
  // The line before the one shown; typing is the text in the field, kept for the way back down.
  QString Older(const QString& typing);
  // The line after the one shown, or what was typed before the walk began.
  QString Newer();
  const QStringList& Lines() const { return Kept; }

 private:
  QStringList Kept;
  qsizetype Shown = 0;  // index into Kept; Kept.size(): the line being typed
  QString Typing;
};
