#pragma once
// Top-level windows are sized by their outer frame, title bar included, and open centred.

#include <QSize>

class QWidget;

// Gives the window the outer size once it is first shown and the frame is known, and centres it
// on its screen. Where there is no frame (no window manager), the whole size is the client area.
void KeepOuterSize(QWidget* window, QSize outer);
