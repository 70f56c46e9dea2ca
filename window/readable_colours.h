#pragma once
// Controls that stay readable in whatever colours the desktop's theme gives: the lit indicators,
// out of the user's reach, and the range buttons' rings on the result lines' dark ground.

#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QWidget>

// Keeps a control readable in the theme's colours, at the start and whenever they change: `adjust`
// derives the colours it needs from those the control inherits.
class TReadableColours : public QObject {
 public:
  using TAdjust = void (*)(const QWidget& control, QPalette& palette);
  TReadableColours(QWidget* control, TAdjust adjust) : QObject(control), Control(control), Adjust(adjust) {
    control->installEventFilter(this);
    Apply();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::PaletteChange) Apply();
    return false;
  }

 private:
  void Apply() {
    QPalette palette = Control->palette();
    Adjust(*Control, palette);
    if (palette != Control->palette()) Control->setPalette(palette);
  }

  QWidget* Control;
  TAdjust Adjust;
};

// A lit indicator reads at a glance though it is out of the user's reach: the disabled box is drawn
// in an enabled box's colours (the theme's disabled grey tick on grey reads about 2.3 to 1).
void LikeEnabled(const QWidget& control, QPalette& palette);

// A radio button's ring is drawn a shade darker than its ground colour, which on the result
// lines' black ground is black: the ring takes a light colour on a dark ground, a dark one on a
// light ground.
void RingAgainstGround(const QWidget& control, QPalette& palette);
