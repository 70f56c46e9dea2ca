#include "window/window_frame.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>

namespace {

constexpr auto FramePollInterval = std::chrono::milliseconds(20);
// A window manager reports the frame well within this time after the first show.
constexpr auto FrameReportedWithin = std::chrono::milliseconds(2000);
// The place holds once it has been found unchanged this many polls in a row.
constexpr int SteadyPolls = 10;

QMargins FrameOf(const QWidget* window) {
  return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

QSize Grown(QSize size, QMargins frame) {
  return {size.width() + frame.left() + frame.right(), size.height() + frame.top() + frame.bottom()};
}

// Places its window at each show and, once more, when the window manager's frame arrives.
class TFrameKeeper : public QObject {
 public:
  TFrameKeeper(QWidget* window, QSize outer, const QWidget* owner, bool everyShow)
      : QObject(window), Window(window), Outer(outer), Owner(owner), EveryShow(everyShow) {
    Poll.setInterval(FramePollInterval);
    connect(&Poll, &QTimer::timeout, this, [this] { CheckFrame(); });
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != Window) return false;
    // A window coming back from the task bar is shown again by the system: it stays where it was.
    if (event->type() == QEvent::Show && !event->spontaneous() && (EveryShow || !Shown)) {
      Shown = true;
      Place();
      Waiting.start();
      Poll.start();
    } else if (event->type() == QEvent::Hide) {
      Poll.stop();
    }
    return false;
  }

 private:
  // Once the frame is known the window is resized once; the window manager may still move it to
  // a place of its own choosing while it takes the window in, so the place is checked until it holds.
  void CheckFrame() {
    if (Waiting.hasExpired(FrameReportedWithin.count())) Poll.stop();
    if (FrameOf(Window) != Placed) {
      Place();
    } else if (Window->frameGeometry().topLeft() != Target) {
      Steady = 0;
      Window->move(Target);
    } else if (!Placed.isNull() && ++Steady >= SteadyPolls) {
      Poll.stop();
    }
  }

  void Place() {
    Steady = 0;
    Placed = FrameOf(Window);
    const QWidget* anchor = Owner && Owner->isVisible() ? Owner.data() : nullptr;
    QScreen* screen = anchor ? anchor->screen() : Window->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    if (Outer.isValid()) {
      const QSize outer = Outer.boundedTo(area.size());
      Window->resize(outer.width() - Placed.left() - Placed.right(), outer.height() - Placed.top() - Placed.bottom());
    }
    const QPoint centre = anchor ? anchor->frameGeometry().center() : area.center();
    Target = PlaceInArea(area, Grown(Window->size(), Placed), centre);
    Window->move(Target);
  }

  QWidget* Window;
  QSize Outer;                    // the outer size to keep, or invalid to keep the client size
  QPointer<const QWidget> Owner;  // the window to centre on, or none for the screen
  bool EveryShow;                 // placed at every show, or at the first only
  bool Shown = false;
  QMargins Placed;                // the frame the last placement counted with
  QPoint Target;                  // where that placement put the frame's top-left corner
  int Steady = 0;                 // polls in a row that found the window there
  QTimer Poll;
  QElapsedTimer Waiting;
};

}  // namespace

QPoint PlaceInArea(QRect area, QSize outer, QPoint centre) {
  QPoint topLeft = centre - QPoint(outer.width() / 2, outer.height() / 2);
  topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - outer.width())));
  topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - outer.height())));
  return topLeft;
}

void KeepOuterSize(QWidget* window, QSize outer) {
  window->resize(outer);
  new TFrameKeeper(window, outer, nullptr, false);
}

void KeepCentredOn(QWidget* window, const QWidget* owner) { new TFrameKeeper(window, QSize(), owner, true); }

void ScrollWhenCut(QMainWindow* window) {
  QWidget* client = window->takeCentralWidget();
  // A client that lays itself out says how small it can be; fixed places need their whole extent.
  const QRect laidOut = client->childrenRect();
  if (client->minimumSize().isNull()) client->setMinimumSize(laidOut.right() + 1, laidOut.bottom() + 1);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // the tab order stays the controls' own
  scroll->setWidgetResizable(true);  // as large as the window where it fits
  scroll->setWidget(client);
  window->setCentralWidget(scroll);
}
