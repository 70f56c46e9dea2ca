#pragma once
// The margin beside the program editor while a program runs on the simulated brick: each task's
// number at the statement it stands at, a dot at each breakpoint, and a click that sets or clears
// one. The marked statements' lines are highlighted in the editor itself. It paints what the
// follower (features/debug_follower.h) knows; it knows nothing of the brick.

#include <QWidget>

class QPlainTextEdit;
class TDebugFollower;

class TDebugMargin : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 30;

  TDebugMargin(QPlainTextEdit& editor, TDebugFollower& follower, QWidget* parent);

  // Shown while the brick is followed: the editor gives up the margin's width on its left.
  void Follow(bool on);
  // The editor's line under a point of the margin (-1 below the text).
  int LineAt(int y) const;

 signals:
  void Clicked(int line);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int LineTop(int line) const;
  void Highlight();

  QPlainTextEdit& Editor;
  TDebugFollower& Follower;
};
