#pragma once
// "Remote control...": a window of its own beside the main window, not modal, that drives the
// brick by hand through the remote control's operations (features/remote_control.h): outputs and
// the keyboard drive, inputs read live, sounds, slots and tasks, messages, the brick's settings, a
// line of statements carried out at once, and the brick's memory. It only presents: every
// operation is the control's, and its one-line outcome goes to the status line at the bottom.
//
// Its methods live in two files: remote_control_window.cpp (the controls) and
// remote_control_actions.cpp (the handlers, the keyboard drive, the live inputs).

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "features/remote_control.h"
#include "features/statement_history.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class TMemoryBar;

class TRemoteControlWindow : public QWidget {
  Q_OBJECT

 public:
  // userStrings: the document's user-string lines at the moment a statement line is checked.
  TRemoteControlWindow(TLinkSession& session, std::function<QStringList()> userStrings, QWidget* parent = nullptr);
  ~TRemoteControlWindow() override;

  // ---- handlers (remote_control_actions.cpp) ----
  void OutputClick(int output, TOutputAction action);
  void PowerChanged(int output);
  void StopAllClick();
  void SensorTypeChanged(int input);
  void SensorModeChanged(int input);
  void LiveToggled(bool live);
  void LiveTimer();
  void SoundClick();
  void ToneClick();
  void SlotClick();
  void StartTaskClick();
  void StopTaskClick();
  void StopAllTasksClick();
  void MessageClick();
  void ReadMessageClick();
  void DisplayClick();
  void PowerDownClick();
  void RangeClick();
  void ClockClick();
  void BatteryClick();
  void StatementEntered();
  void MemoryClick();
  // Says how an operation went in the status line; true when it was carried out.
  bool Report(const TRemoteResult& result, const QString& done);

  TRemoteControl Control;
  TStatementHistory History;

  // Controls, public so that tests drive the real window. Per output A, B, C:
  std::array<QPushButton*, 3> ButtonForward{}, ButtonReverse{}, ButtonOff{}, ButtonFloat{};
  std::array<QSpinBox*, 3> SpinPower{};
  QPushButton* ButtonStopAll = nullptr;
  QLabel* LabelDrive = nullptr;  // takes the focus for the keyboard drive
  // Per input 1, 2, 3:
  std::array<QComboBox*, 3> ComboType{}, ComboMode{};
  std::array<QLabel*, 3> LabelValue{};
  QCheckBox* CheckLive = nullptr;
  QSpinBox* SpinInterval = nullptr;
  QComboBox* ComboSound = nullptr;
  QPushButton* ButtonSound = nullptr;
  QSpinBox* SpinFrequency = nullptr;
  QSpinBox* SpinDuration = nullptr;
  QPushButton* ButtonTone = nullptr;
  QComboBox* ComboSlot = nullptr;
  QPushButton* ButtonSlot = nullptr;
  QLabel* LabelSlot = nullptr;
  QComboBox* ComboTask = nullptr;
  QPushButton* ButtonStartTask = nullptr;
  QPushButton* ButtonStopTask = nullptr;
  QPushButton* ButtonStopAllTasks = nullptr;
  QSpinBox* SpinMessage = nullptr;
  QPushButton* ButtonMessage = nullptr;
  QPushButton* ButtonReadMessage = nullptr;
  QLabel* LabelMessage = nullptr;
  QComboBox* ComboDisplay = nullptr;
  QPushButton* ButtonDisplay = nullptr;
  QSpinBox* SpinPowerDown = nullptr;
  QPushButton* ButtonPowerDown = nullptr;
  QComboBox* ComboRange = nullptr;
  QPushButton* ButtonRange = nullptr;
  QPushButton* ButtonClock = nullptr;
  QPushButton* ButtonBattery = nullptr;
  QLabel* LabelBattery = nullptr;
  QLineEdit* EditStatements = nullptr;
  TMemoryBar* MemoryBar = nullptr;
  QPlainTextEdit* MemoryText = nullptr;
  QPushButton* ButtonMemory = nullptr;
  QLabel* LabelStatus = nullptr;
  QTimer* Live = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QGroupBox* BuildOutputs();
  QGroupBox* BuildInputs();
  QGroupBox* BuildSounds();
  QGroupBox* BuildSlots();
  QGroupBox* BuildMessages();
  QGroupBox* BuildSettings();
  QGroupBox* BuildStatements();
  QGroupBox* BuildMemory();
  QPushButton* Button(const QString& caption, void (TRemoteControlWindow::*handler)());
  QSpinBox* Spin(const QString& what, int low, int high, int value, const QString& unit = {});
  void ShowInput(int input, const TInputReading& reading);
  void ReadMemory(bool report);
  void ShowMemory(const std::optional<TBrickMemoryMap>& map);
  void SelectStatementError(const TStatementCheck& check);
  void KeepPosition();
  int TitleAllowance() const;
  QSize OpeningSize(const QWidget* controls) const;
  void KeepOnScreen();

  std::function<QStringList()> UserStrings;
  int HeldDriveKey = 0;  // the arrow key driving now, 0 when none
};
