#include "window/readable_colours.h"

void LikeEnabled(const QWidget&, QPalette& palette) {
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                   QPalette::Button, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
}

void RingAgainstGround(const QWidget& control, QPalette& palette) {
  const QWidget* under = control.parentWidget() ? control.parentWidget() : &control;
  const bool dark = under->palette().color(QPalette::Window).lightnessF() < 0.5;
  palette.setColor(QPalette::Window, dark ? Qt::white : Qt::black);
}

