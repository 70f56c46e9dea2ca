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
  TFrameKeeper(QWidget* window, QSize outer, const QWidget* owner, bool everyShow, bool beside = false)
      : QObject(window), Window(window), Outer(outer), Owner(owner), EveryShow(everyShow), Beside(beside) {
    Poll.setInterval(FramePollInterval);
    connect(&Poll, &QTimer::timeout, this, [this] { CheckFrame(); });
    window->installEventFilter(this);
  }

  bool ClientSized = false;  // Outer is the client area's size, the frame comes on top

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
      QSize outer = (ClientSized ? Grown(Outer, Placed) : Outer).boundedTo(area.size());
      if (Beside && anchor) outer.setWidth(WidthBeside(area, anchor->frameGeometry(), outer.width()));
      Window->resize(outer.width() - Placed.left() - Placed.right(), outer.height() - Placed.top() - Placed.bottom());
    }
    const QPoint centre = anchor ? anchor->frameGeometry().center() : area.center();
    const QSize outer = Grown(Window->size(), Placed);
    Target = Beside && anchor ? PlaceBeside(area, outer, anchor->frameGeometry()) : PlaceInArea(area, outer, centre);
    Window->move(Target);
  }

  // The room on the owner's roomier side, no more than wanted, no less than three fifths of it
  // (a narrower window would read badly) nor than the window needs.
  int WidthBeside(QRect area, QRect owner, int wanted) const {
    const int room = std::max(area.right() - owner.right(), owner.left() - area.left());
    const int least = std::max(Window->minimumSizeHint().width() + Placed.left() + Placed.right(), wanted * 3 / 5);
    return std::min(area.width(), std::max(std::min(wanted, room), least));
  }

  QWidget* Window;
  QSize Outer;                    // the outer size to keep, or invalid to keep the client size
  QPointer<const QWidget> Owner;  // the window to centre on, or none for the screen
  bool EveryShow;                 // placed at every show, or at the first only
  bool Beside;                    // beside the owner rather than centred on it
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

void KeepClientSize(QWidget* window, QSize client) {
  window->resize(client);
  (new TFrameKeeper(window, client, nullptr, false))->ClientSized = true;
}

void KeepCentredOn(QWidget* window, const QWidget* owner) { new TFrameKeeper(window, QSize(), owner, true); }

QPoint PlaceBeside(QRect area, QSize outer, QRect owner) {
  const int right = area.right() - owner.right(), left = owner.left() - area.left();
  int x = owner.right() + 1;
  if (outer.width() > right)
    x = outer.width() <= left ? owner.left() - outer.width()
        : right >= left       ? area.right() + 1 - outer.width()
                              : area.left();
  const QPoint topLeft(x, owner.top());
  return PlaceInArea(area, outer, topLeft + QPoint(outer.width() / 2, outer.height() / 2));
}

void KeepBeside(QWidget* window, const QWidget* owner, QSize outer) {
  window->resize(outer);
  new TFrameKeeper(window, outer, owner, false, true);
}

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
