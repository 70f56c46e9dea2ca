#include "window/main_layout.h"

#include <QEvent>
#include <QWindow>
#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace {

// The places the controls have in a client area with room for all of them.
constexpr int Memo1Width = 425;
constexpr int EditorsHeight = 465;
constexpr int SideWidth = 233;      // Panel1 and Memo2
constexpr int Panel1Height = 209;
constexpr int StripHeight = 20, StripLeft = 4;
constexpr int StripRow = StripHeight + 2;  // a row above the strip, the first row above the editors
constexpr QRect Panel2Place(103, 102, 345, 257);
constexpr QRect Panel3Place(76, 78, 350, 263);
// The editors shrink no further than this.
constexpr int Memo1MinimumWidth = 200;
constexpr int Memo2MinimumHeight = 48;

// A link panel keeps its place unless that would cut it: then it moves up and left, no further
// than the client area's corner.
QRect KeptInside(QRect place, QSize client) {
  place.moveLeft(std::max(0, std::min(place.left(), client.width() - place.width())));
  place.moveTop(std::max(0, std::min(place.top(), client.height() - place.height())));
  return place;
}

class TLayoutFollower : public QObject {
 public:
  TLayoutFollower(QWidget* client, const TMainControls& controls, QSize outer)
      : QObject(client), Client(client), Controls(controls), Outer(outer) {
    setObjectName(kFollowerName);
    client->installEventFilter(this);
    Apply();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Client && event->type() == QEvent::Resize) Apply();
    return false;
  }

  void Apply() {
    const QSize client = Client->size().expandedTo(MainLayoutMinimum());
    const QSize grown = (client - OpeningClient()).expandedTo(QSize(0, 0));
    const TMainPlaces places = MainPlaces(client, grown);
    QRect memo1 = places.Memo1;
    if (QWidget* margin = Controls.Memo1Margin; margin && !margin->isHidden()) {
      margin->setGeometry(memo1.x(), memo1.y(), margin->width(), memo1.height());
      memo1.setLeft(memo1.left() + margin->width());
    }
    Controls.Memo1->setGeometry(memo1);
    if (Controls.UnderMemo1) Controls.UnderMemo1->setGeometry(places.Memo1);
    Controls.Memo2->setGeometry(places.Memo2);
    Controls.Panel1->setGeometry(places.Panel1);
    if (Controls.Panel2) Controls.Panel2->setGeometry(places.Panel2);
    if (Controls.Panel3) Controls.Panel3->setGeometry(places.Panel3);
    Controls.Strip->setGeometry(places.Strip);
    if (Controls.StripOver) Controls.StripOver->setGeometry(places.Strip);
  }

 public:
  static constexpr const char* kFollowerName = "MainLayoutFollower";

 private:

  // The client area the window has at the outer size it opens with: its frame and menu bar
  // taken off. Beyond it the editors grow with the window.
  QSize OpeningClient() const {
    const QWidget* window = Client->window();
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const int above = Client->mapTo(window, QPoint(0, 0)).y();
    return {Outer.width() - frame.left() - frame.right(), Outer.height() - frame.top() - frame.bottom() - above};
  }

  QWidget* Client;
  TMainControls Controls;
  QSize Outer;
};

}  // namespace

QSize MainLayoutMinimum() {
  const int editors = std::max(Panel1Height + Memo2MinimumHeight, Panel3Place.height());
  return {Memo1MinimumWidth + 1 + SideWidth + 1, editors + StripRow};
}

TMainPlaces MainPlaces(QSize client, QSize grown) {
  const int memo1Width = std::min(Memo1Width + grown.width(), client.width() - SideWidth - 2);
  const int height = std::min(EditorsHeight + grown.height(), client.height() - StripRow);
  const int side = memo1Width + 1;
  TMainPlaces places;
  places.Memo1 = QRect(0, 1, memo1Width, height);
  places.Panel1 = QRect(side, 0, SideWidth, Panel1Height);
  places.Memo2 = QRect(side, Panel1Height, SideWidth, height + 1 - Panel1Height);
  places.Strip = QRect(StripLeft, height + 2, side + SideWidth - StripLeft, StripHeight);
  places.Panel2 = KeptInside(Panel2Place, client);
  places.Panel3 = KeptInside(Panel3Place, client);
  return places;
}

void FollowVisibleArea(QWidget* client, const TMainControls& controls, QSize outer) {
  client->setMinimumSize(MainLayoutMinimum());
  new TLayoutFollower(client, controls, outer);
}

void LayOutAgain(QWidget* client) {
  if (auto* follower = client->findChild<TLayoutFollower*>(TLayoutFollower::kFollowerName, Qt::FindDirectChildrenOnly))
    follower->Apply();
}
