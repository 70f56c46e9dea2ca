#pragma once
// The control of one input that fits the sensor type the program set: a touch button to press and
// hold, a light slider in percent, a temperature slider in degrees, a rotation dial that counts
// steps, and a raw slider for an input with no type. What it does reaches the brick as a raw value
// (or as steps), and the reading comes back by the brick's own rules.

#include <QWidget>
#include <cstdint>

class QDial;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;

class TSensorControl : public QWidget {
  Q_OBJECT

 public:
  explicit TSensorControl(int input, QWidget* parent = nullptr);

  // The type the program set, the raw value on the input and its boolean: the fitting control
  // shows, set to where that raw value puts it (the touch button down while the brick reads it
  // pressed), and follows the raw value when something else changes it. Only the user's moves
  // reach the brick.
  void ShowType(uint8_t type, uint16_t raw, bool pressed = false);
  // The reading the program sees, for the label.
  void ShowValue(int16_t value);
  // The raw value the shown control gives now.
  uint16_t CurrentRaw() const;

  QPushButton* TouchButton = nullptr;
  QSlider* LightSlider = nullptr;
  QSlider* TemperatureSlider = nullptr;
  QSlider* RawSlider = nullptr;
  QDial* RotationDial = nullptr;

 signals:
  void RawChanged(int input, uint16_t raw);
  void Turned(int input, int steps);

 private:
  void BuildPages();
  void DialMoved(int position);
  void Place(uint16_t raw, bool pressed);

  int Input;
  uint8_t Type = 0xFF;        // none shown yet
  int DialPosition = 0;       // the dial's last position, for the steps between two
  uint16_t Placed = 0xFFFF;   // the raw value the controls were last placed at
  int16_t Shown = 0;          // the reading last shown
  QLabel* Caption = nullptr;
  QStackedWidget* Pages = nullptr;
};
