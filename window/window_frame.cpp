#include "window/window_frame.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Watches the first show of its window; the frame margins exist only once the platform window does.
class TOuterSizeKeeper : public QObject {
 public:
  TOuterSizeKeeper(QWidget* window, QSize outer) : QObject(window), Window(window), Outer(outer) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Window && event->type() == QEvent::Show && !Done) {
      Done = true;
      Apply();
    }
    return false;
  }

 private:
  void Apply() {
    QMargins frame = Window->windowHandle() ? Window->windowHandle()->frameMargins() : QMargins();
    Window->resize(Outer.width() - frame.left() - frame.right(),
                   Outer.height() - frame.top() - frame.bottom());
    if (QScreen* screen = Window->screen()) {
      QRect area = screen->availableGeometry();
      Window->move(area.center() - QPoint(Outer.width() / 2, Outer.height() / 2));
    }
  }

  QWidget* Window;
  QSize Outer;
  bool Done = false;
};

}  // namespace

void KeepOuterSize(QWidget* window, QSize outer) {
  window->resize(outer);
  window->installEventFilter(new TOuterSizeKeeper(window, outer));
}
