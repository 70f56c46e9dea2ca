#pragma once
// The main window's controls follow the part of its client area that can be seen. At the outer
// size the window opens with and no frame, they stand where they always stood; where a window
// manager's frame or a large scale takes rows or columns of that size, the two editors give them
// up, so the strip under the editors, the panel beside them and the link panels stay in sight;
// where the user makes the window larger, the editors take the room. Below the smallest sensible
// layout the client area scrolls.

#include <QRect>
#include <QSize>

class QLabel;
class QWidget;

struct TMainControls {
  QWidget* Memo1 = nullptr;
  QWidget* UnderMemo1 = nullptr;  // the scratch editor Memo1 covers, which keeps its place
  QWidget* Memo2 = nullptr;
  QWidget* Panel1 = nullptr;
  QWidget* Panel2 = nullptr;
  QWidget* Panel3 = nullptr;
  QLabel* Strip = nullptr;
  QWidget* Memo1Margin = nullptr;  // while shown, it takes Memo1's left columns (the debugger's marks)
  QWidget* StripOver = nullptr;    // shown over the strip in its place (the debugger's variables)
};

// Where every control goes in a client area of the given size (at least MainLayoutMinimum), the
// window being larger than it opens by `grown`.
struct TMainPlaces {
  QRect Memo1, Memo2, Panel1, Panel2, Panel3, Strip;
};
TMainPlaces MainPlaces(QSize client, QSize grown = {0, 0});

// The smallest client area the controls are laid out for; a smaller one scrolls.
QSize MainLayoutMinimum();

// Lays the controls out inside client now and whenever client changes size; outer is the size the
// window opens with.
void FollowVisibleArea(QWidget* client, const TMainControls& controls, QSize outer);
// Lays the controls of client out again now: Memo1's margin was shown or hidden.
void LayOutAgain(QWidget* client);
