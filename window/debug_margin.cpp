#include "window/debug_margin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "features/debug_follower.h"
#include "window/main_layout.h"

namespace {

const QColor kMark(0x1f, 0x6f, 0xd0), kBreak(0xc0, 0x20, 0x20), kLine(0xff, 0xf0, 0xa0);

}  // namespace

TDebugMargin::TDebugMargin(QPlainTextEdit& editor, TDebugFollower& follower, QWidget* parent)
    : QWidget(parent), Editor(editor), Follower(follower) {
  setObjectName("DebugMargin");
  setCursor(Qt::PointingHandCursor);
  resize(kWidth, height());
  hide();
  connect(&follower, &TDebugFollower::Changed, this, [this] {
    Highlight();
    update();
  });
  connect(editor.verticalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void TDebugMargin::Follow(bool on) {
  if (on == isVisible()) return;
  setVisible(on);
  LayOutAgain(parentWidget());  // the margin takes the editor's left columns, or gives them back
  Highlight();
}

int TDebugMargin::LineTop(int line) const {
  const QTextBlock block = Editor.document()->findBlockByNumber(line);
  if (!block.isValid()) return -1;
  const QRect caret = Editor.cursorRect(QTextCursor(block));
  return Editor.viewport()->mapTo(&Editor, caret.topLeft()).y() + Editor.y() - y();
}

int TDebugMargin::LineAt(int y) const {
  const QPoint inViewport = Editor.viewport()->mapFrom(&Editor, QPoint(0, y + this->y() - Editor.y()));
  if (inViewport.y() < 0 || inViewport.y() > Editor.viewport()->height()) return -1;
  return Editor.cursorForPosition(inViewport).blockNumber();
}

// Every task's statement stands out in the editor, the one that stopped the brick the most.
void TDebugMargin::Highlight() {
  QList<QTextEdit::ExtraSelection> lines;
  if (isVisible())
    for (const TDebugFollower::TMark& mark : Follower.Marks()) {
      QTextEdit::ExtraSelection line;
      line.cursor = QTextCursor(Editor.document()->findBlockByNumber(mark.Line));
      line.format.setBackground(Follower.Stopped() && mark.Task == Follower.StoppedTask() ? kLine.darker(110) : kLine);
      line.format.setProperty(QTextFormat::FullWidthSelection, true);
      lines.append(line);
    }
  Editor.setExtraSelections(lines);
}

void TDebugMargin::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  const int height = Editor.fontMetrics().height();
  painter.setRenderHint(QPainter::Antialiasing);
  for (int line : Follower.BreakpointLines()) {
    const int top = LineTop(line);
    if (top < 0) continue;
    painter.setBrush(kBreak);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(2, top + height / 2 - 4, 8, 8));
  }
  QMap<int, QStringList> tasks;
  for (const TDebugFollower::TMark& mark : Follower.Marks()) tasks[mark.Line] << QString::number(mark.Task);
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  painter.setFont(small);
  for (auto it = tasks.cbegin(); it != tasks.cend(); ++it) {
    const int top = LineTop(it.key());
    if (top < 0) continue;
    const QRect box(11, top + 1, width() - 12, height - 2);
    painter.setBrush(kMark);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, it.value().join(','));
  }
}

void TDebugMargin::mousePressEvent(QMouseEvent* event) {
  const int line = LineAt(int(event->position().y()));
  if (line >= 0) emit Clicked(line);
}
