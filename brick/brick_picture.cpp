#include "brick/brick_picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

constexpr QSize kDesign{440, 340};
constexpr int kColumn[TSimRcx::kSensors] = {110, 220, 330};  // centres of inputs 1..3 and outputs A..C
constexpr uint8_t kOn = 0x80, kOff = 0x40, kReverse = 0x08, kPowerBits = 0x07;
constexpr double kDegreesPerPowerStep = 60;  // a wheel's turn a second for each power step above 0
constexpr double kStepsPerSecond = 4;        // the running figure's pace
constexpr QColor kMarkColour(220, 20, 60);   // the frame around the input or output on the display

// The four buttons around the display, as on the brick: On-Off and View above, Prgm and Run below.
struct TButtonPlace {
  TBrickButton Button;
  QRect Place;
  QColor Colour;
  const char* Label;
};
const TButtonPlace Buttons[] = {
    {TBrickButton::OnOff, {78, 96, 54, 28}, QColor(200, 30, 30), "On-Off"},
    {TBrickButton::View, {308, 96, 54, 28}, QColor(30, 30, 30), "View"},
    {TBrickButton::Prgm, {78, 200, 54, 28}, QColor(150, 150, 150), "Prgm"},
    {TBrickButton::Run, {308, 200, 54, 28}, QColor(30, 150, 60), "Run"},
};

const char* TypeName(uint8_t type) {
  static const char* const names[] = {"raw", "touch", "temp", "light", "rotation"};
  return type < 5 ? names[type] : "?";
}

QString OutputState(uint8_t state) {
  if (state & kOn) return QStringLiteral("%1 %2").arg(state & kReverse ? "<" : ">").arg(state & kPowerBits);
  return state & kOff ? QStringLiteral("off") : QStringLiteral("float");
}

}  // namespace

TBrickPicture::TBrickPicture(QWidget* parent) : QWidget(parent) {
  // Drawn at its design size where there is room, smaller on a small screen, never larger.
  setMinimumSize(kDesign / 2);
  setMaximumSize(kDesign);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBrickPicture::Show(const TBrickFace& face, double seconds) {
  bool moved = false;
  for (int out = 0; out < TSimRcx::kOutputs; ++out) {
    const uint8_t state = face.Outputs[out];
    if (!(state & kOn)) continue;
    const double speed = ((state & kPowerBits) + 1) * kDegreesPerPowerStep;
    Turned[out] = std::fmod(Turned[out] + (state & kReverse ? -speed : speed) * seconds, 360.0);
    moved = true;
  }
  const int step = static_cast<int>(Walked);
  if (face.Running) Walked += seconds * kStepsPerSecond;
  moved = moved || static_cast<int>(Walked) != step;
  if (Drawn && !moved && !PictureDiffers(face, Face)) return;
  Face = face;
  Drawn = true;
  update();
}

QRect TBrickPicture::MarkRect() const {
  if (Face.Shown >= 1 && Face.Shown <= TSimRcx::kSensors) return {kColumn[Face.Shown - 1] - 39, 15, 78, 52};
  const int output = Face.Shown - 1 - TSimRcx::kSensors;
  if (output >= 0 && output < TSimRcx::kOutputs) return {kColumn[output] - 39, 259, 78, 64};
  return {};
}

double TBrickPicture::Scale() const {
  return std::min(double(width()) / kDesign.width(), double(height()) / kDesign.height());
}

QRect TBrickPicture::ButtonRect(TBrickButton button) const {
  for (const TButtonPlace& place : Buttons)
    if (place.Button == button) {
      const QRectF design(place.Place);
      return QRectF(design.topLeft() * Scale(), design.size() * Scale()).toRect();
    }
  return {};
}

void TBrickPicture::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Body = QPixmap();
}

void TBrickPicture::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position() / Scale();
  for (const TButtonPlace& place : Buttons)
    if (QRectF(place.Place).contains(at)) emit Pressed(place.Button);
}

void TBrickPicture::paintEvent(QPaintEvent*) {
  if (Body.size() != size()) {
    Body = QPixmap(size());
    QPainter body(&Body);
    body.fillRect(Body.rect(), palette().window());
    body.scale(Scale(), Scale());
    PaintBody(body);
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, Body);
  painter.scale(Scale(), Scale());
  PaintDisplay(painter);
  for (int i = 0; i < TSimRcx::kSensors; ++i) PaintInput(painter, i);
  for (int i = 0; i < TSimRcx::kOutputs; ++i) PaintOutput(painter, i);
  if (Face.PoweredOn && !MarkRect().isNull()) {
    painter.setPen(QPen(kMarkColour, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(MarkRect());
  }
  ++FramesPainted;
}

void TBrickPicture::PaintBody(QPainter& painter) const {
  painter.fillRect(rect(), palette().window());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(120, 95, 0), 2));
  painter.setBrush(QColor(242, 197, 0));
  painter.drawRoundedRect(QRect(10, 10, 420, 320), 24, 24);
  painter.setBrush(QColor(90, 90, 90));
  painter.drawRoundedRect(QRect(62, 76, 316, 170), 14, 14);
  QFont small = font();
  small.setPixelSize(11);
  painter.setFont(small);
  for (const TButtonPlace& place : Buttons) {
    painter.setPen(Qt::black);
    painter.setBrush(place.Colour);
    painter.drawRoundedRect(place.Place, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(place.Place.translated(0, 28), Qt::AlignHCenter | Qt::AlignTop, place.Label);
  }
  painter.setPen(Qt::black);
  for (int i = 0; i < TSimRcx::kSensors; ++i) {
    painter.setBrush(QColor(140, 140, 140));
    painter.drawRect(kColumn[i] - 36, 18, 72, 46);
    painter.drawRect(kColumn[i] - 36, 262, 72, 58);
    painter.drawText(QRect(kColumn[i] - 36, 20, 72, 14), Qt::AlignCenter, QString::number(i + 1));
  }
}

void TBrickPicture::PaintDisplay(QPainter& painter) const {
  const QRect lcd(150, 100, 140, 74);
  painter.setPen(QPen(Qt::black, 2));
  painter.setBrush(Face.PoweredOn ? QColor(184, 196, 160) : QColor(120, 128, 110));
  painter.drawRect(lcd);
  if (!Face.PoweredOn) return;
  painter.setPen(Qt::black);
  QFont big = font();
  big.setPixelSize(28);
  big.setBold(true);
  painter.setFont(big);
  painter.drawText(lcd.adjusted(24, 4, -18, -18), Qt::AlignCenter, QString::fromStdString(Face.Display));
  QFont slot = font();
  slot.setPixelSize(16);
  slot.setBold(true);
  painter.setFont(slot);
  painter.drawText(lcd.adjusted(0, 0, -6, -2), Qt::AlignRight | Qt::AlignBottom, QString::number(Face.Program + 1));
  // The running figure: a stick figure whose legs swing while a task runs.
  const QPoint hip(lcd.left() + 14, lcd.bottom() - 14);
  painter.drawEllipse(QPoint(hip.x(), hip.y() - 22), 4, 4);
  painter.drawLine(hip, QPoint(hip.x(), hip.y() - 17));
  const int swing = Face.Running ? (static_cast<int>(Walked) % 2 ? 6 : -6) : 3;
  painter.drawLine(hip, QPoint(hip.x() + swing, hip.y() + 10));
  painter.drawLine(hip, QPoint(hip.x() - swing, hip.y() + 10));
}

void TBrickPicture::PaintInput(QPainter& painter, int input) const {
  QFont small = font();
  small.setPixelSize(11);
  painter.setFont(small);
  painter.setPen(Qt::black);
  const QRect field(kColumn[input] - 34, 34, 68, 28);
  painter.drawText(field, Qt::AlignCenter,
                   QStringLiteral("%1\n%2").arg(TypeName(Face.SensorTypes[input])).arg(Face.SensorValues[input]));
}

void TBrickPicture::PaintOutput(QPainter& painter, int output) const {
  const uint8_t state = Face.Outputs[output];
  const QPoint hub(kColumn[output] - 14, 291);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 2));
  painter.setBrush(state & kOn ? QColor(60, 60, 60) : QColor(110, 110, 110));
  painter.drawEllipse(hub, 17, 17);
  painter.setPen(QPen(QColor(242, 197, 0), 3));
  for (int spoke = 0; spoke < 3; ++spoke) {
    const double angle = (Turned[output] + spoke * 120) * M_PI / 180;
    painter.drawLine(hub, hub + QPoint(static_cast<int>(15 * std::cos(angle)), static_cast<int>(15 * std::sin(angle))));
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  QFont small = font();
  small.setPixelSize(11);
  painter.setFont(small);
  painter.setPen(Qt::black);
  painter.drawText(QRect(kColumn[output] + 4, 264, 32, 54), Qt::AlignCenter,
                   QStringLiteral("%1\n%2").arg(QChar('A' + output)).arg(OutputState(state)));
}
