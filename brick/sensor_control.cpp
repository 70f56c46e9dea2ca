#include "brick/sensor_control.h"

#include <QDial>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <cmath>

#include "sim/sim_sensors.h"

namespace {

constexpr int kDialSteps = 16;  // a rotation sensor's steps a turn
constexpr int kRoomCelsius = 21, kDefaultLight = 50;

QSlider* Slider(int from, int to, int at) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setRange(from, to);
  slider->setValue(at);
  return slider;
}

// The slider's whole degrees for a raw value; beyond the sensor's range, the end it lies beyond
// (a low raw value is hot).
int SliderCelsius(const QSlider& slider, uint16_t raw) {
  const int16_t tenths = SensorRules::TenthsCelsius(raw);
  if (tenths != SensorRules::kOutOfRange) return static_cast<int>(std::lround(tenths / 10.0));
  return raw < SensorRules::RawOfCelsius(0) ? slider.maximum() : slider.minimum();
}

const char* TypeCaption(uint8_t type) {
  static const char* const captions[] = {"raw", "touch", "temperature", "light", "rotation"};
  return type < 5 ? captions[type] : "raw";
}

}  // namespace

TSensorControl::TSensorControl(int input, QWidget* parent) : QWidget(parent), Input(input) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  Caption = new QLabel(this);
  Caption->setMinimumWidth(130);
  row->addWidget(Caption);
  Pages = new QStackedWidget(this);
  row->addWidget(Pages, 1);
  BuildPages();
  ShowType(kNoSensor, SensorRules::kTouchReleasedRaw);
}

void TSensorControl::BuildPages() {
  RawSlider = Slider(0, 1023, 1023);
  TouchButton = new QPushButton("Press");
  TemperatureSlider = Slider(SensorRules::kMinCelsius, SensorRules::kMaxCelsius, kRoomCelsius);
  LightSlider = Slider(0, 100, kDefaultLight);
  RotationDial = new QDial;
  // A wrapping dial puts its minimum and maximum on one spot: 0 and 16 are the same notch, so a
  // turn has sixteen and a step across the wrap is one step.
  RotationDial->setRange(0, kDialSteps);
  RotationDial->setWrapping(true);
  RotationDial->setPageStep(kDialSteps / 4);  // a page is a quarter turn, never read as the other way round
  RotationDial->setNotchesVisible(true);
  RotationDial->setFixedSize(44, 44);
  for (QWidget* page : {static_cast<QWidget*>(RawSlider), static_cast<QWidget*>(TouchButton),
                        static_cast<QWidget*>(TemperatureSlider), static_cast<QWidget*>(LightSlider),
                        static_cast<QWidget*>(RotationDial)})
    Pages->addWidget(page);
  const auto send = [this] {
    Placed = CurrentRaw();
    emit RawChanged(Input, Placed);
  };
  connect(RawSlider, &QSlider::valueChanged, this, send);
  connect(TemperatureSlider, &QSlider::valueChanged, this, send);
  connect(LightSlider, &QSlider::valueChanged, this, send);
  connect(TouchButton, &QPushButton::pressed, this, send);
  connect(TouchButton, &QPushButton::released, this, send);
  connect(RotationDial, &QDial::valueChanged, this, &TSensorControl::DialMoved);
}

void TSensorControl::ShowType(uint8_t type, uint16_t raw, bool pressed) {
  if (type > kRotationSensor) type = kNoSensor;
  const bool newType = type != Type;
  Type = type;
  if (newType || raw != Placed || (type == kTouchSensor && TouchButton->isDown() != pressed)) Place(raw, pressed);
  if (!newType) return;
  Pages->setCurrentIndex(type);
  ShowValue(Shown);
}

void TSensorControl::Place(uint16_t raw, bool pressed) {
  Placed = raw;
  for (QSlider* slider : {RawSlider, TemperatureSlider, LightSlider}) slider->blockSignals(true);
  RawSlider->setValue(raw);
  TemperatureSlider->setValue(SliderCelsius(*TemperatureSlider, raw));
  LightSlider->setValue(SensorRules::Percent(raw));
  for (QSlider* slider : {RawSlider, TemperatureSlider, LightSlider}) slider->blockSignals(false);
  TouchButton->setDown(pressed);
}

void TSensorControl::ShowValue(int16_t value) {
  Shown = value;
  Caption->setText(QStringLiteral("%1 %2: %3").arg(TypeCaption(Type)).arg(Input + 1).arg(value));
}

uint16_t TSensorControl::CurrentRaw() const {
  switch (Type) {
    case kTouchSensor:
      return TouchButton->isDown() ? SensorRules::kTouchPressedRaw : SensorRules::kTouchReleasedRaw;
    case kTemperatureSensor: return SensorRules::RawOfCelsius(TemperatureSlider->value());
    case kLightSensor: return SensorRules::RawOfPercent(LightSlider->value());
    default: return static_cast<uint16_t>(RawSlider->value());
  }
}

// The dial wraps: the shorter way round between two positions is the way it turned.
void TSensorControl::DialMoved(int position) {
  position %= kDialSteps;
  int steps = position - DialPosition;
  if (steps > kDialSteps / 2) steps -= kDialSteps;
  if (steps < -kDialSteps / 2) steps += kDialSteps;
  DialPosition = position;
  if (steps != 0) emit Turned(Input, steps);
}
