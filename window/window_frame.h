#pragma once
// Top-level windows are placed by their outer frame, title bar included: the main window keeps its
// outer size, never more than the screen's free area, and opens centred on its screen, a progress
// window opens centred on the main window, and either stays on the screen. A window manager reports the frame only
// after the first show, so the placement is made again, once, when the frame becomes known.

#include <QPoint>
#include <QRect>
#include <QSize>

class QMainWindow;
class QWidget;

// Where a window of the given outer size goes: centred on the point, then moved to lie inside the
// area; a window larger than the area keeps its top-left corner (title bar and menu) on it.
QPoint PlaceInArea(QRect area, QSize outer, QPoint centre);

// Gives the window the outer size, cut to the screen's free area, and centres it on its screen, at
// its first show and again once its frame is known. Where there is no frame (no window manager),
// the whole size is the client area.
void KeepOuterSize(QWidget* window, QSize outer);

// The window's central widget, laid out at fixed places, goes into a frameless scroll area: where
// the window is smaller than that layout (a small screen at a large scale), the content scrolls.
void ScrollWhenCut(QMainWindow* window);

// The same for a window whose client area is to have the size: its frame comes on top, and the
// whole is cut to the free area.
void KeepClientSize(QWidget* window, QSize client);

// Centres the window on the owner's frame at every show, again once its own frame is known.
void KeepCentredOn(QWidget* window, const QWidget* owner);

// Where a window of the given outer size goes beside the owner's frame: on its right where it
// fits there, else on its left, else at the edge of the area on the side with more room, level
// with the owner's top; always inside the area.
QPoint PlaceBeside(QRect area, QSize outer, QRect owner);

// Opens the window beside the owner, as wide as the room there allows (its outer width at most,
// its least width at least), at its first show and again once its frame is known.
void KeepBeside(QWidget* window, const QWidget* owner, QSize outer);
