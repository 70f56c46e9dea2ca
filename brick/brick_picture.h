#pragma once
// The picture of the brick, drawn with QPainter: its body, the display (the watch or the value
// chosen, the program slot, the running figure), the three inputs with their readings, the three
// outputs as wheels that turn at a speed following their power, and the four buttons, which a
// click presses.

#include <QPixmap>
#include <QWidget>
#include <array>

#include "brick/brick_face.h"

enum class TBrickButton { OnOff, Run, Prgm, View };

class TBrickPicture : public QWidget {
  Q_OBJECT

 public:
  explicit TBrickPicture(QWidget* parent = nullptr);

  // The brick as it is now, and how much wall time has passed since the last one (the wheels);
  // drawn again only when something in the picture changed.
  void Show(const TBrickFace& face, double seconds);
  // Where a button sits, for a click (and for tests that click it).
  QRect ButtonRect(TBrickButton button) const;
  // The frame that marks the input or output the display shows; empty while it shows the watch.
  QRect MarkRect() const;
  // The size the picture is drawn at, against its design size (1 where there is room).
  double Scale() const;
  QSize sizeHint() const override { return {440, 340}; }
  int FramesPainted = 0;  // paints so far, for the benchmark

 signals:
  void Pressed(TBrickButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PaintBody(QPainter& painter) const;
  void PaintDisplay(QPainter& painter) const;
  void PaintInput(QPainter& painter, int input) const;
  void PaintOutput(QPainter& painter, int output) const;

  TBrickFace Face;
  bool Drawn = false;                              // Face has been shown once
  std::array<double, TSimRcx::kOutputs> Turned{};  // each wheel's angle, degrees
  double Walked = 0;                               // the running figure's step
  QPixmap Body;                                    // the parts that never change, drawn once a size
};
