#pragma once
// kelvaro-brick's window: the picture of the simulated brick, a control on each input fitting
// its sensor type, the brick's time (1x or faster, or held), the tasks that run, the variables,
// the datalog as it fills, the last message and a field to send one as another brick would, and
// the sounds as lines, each when the brick plays it. It looks at the brick about thirty times a
// second and draws only what changed; the brick itself is served on its own thread
// (sim/brick_thread.h), so the window never holds up a host.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <string>
#include <chrono>
#include <deque>

#include "brick/brick_face.h"
#include "brick/brick_sounds.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TBrickPicture;
class TBrickThread;
class TSensorControl;
enum class TBrickButton;

class TBrickWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kFrame{30};  // a look at the brick, a picture drawn
  static constexpr double Speeds[] = {1, 2, 5, 10};        // the brick's time against the wall's

  // The window over a brick that is being served at `device` (the path the user gave for it).
  TBrickWindow(TBrickThread& brick, const QString& device, QWidget* parent = nullptr);

  // Looks at the brick and paints what changed (the frame timer calls it).
  void Refresh();
  void PressButton(TBrickButton button);
  void SendMessageClick();

  TBrickPicture* Picture = nullptr;
  class QScrollArea* Side = nullptr;  // the controls beside the picture, scrolled on a small screen
  TSensorControl* Inputs[TSimRcx::kSensors] = {};
  QComboBox* SpeedBox = nullptr;
  QPushButton* HoldButton = nullptr;
  QLabel* ClockLabel = nullptr;
  QLabel* TasksLabel = nullptr;
  QTableWidget* VariablesTable = nullptr;
  QListWidget* DatalogList = nullptr;
  QLabel* MessageLabel = nullptr;
  QSpinBox* MessageBox = nullptr;
  QPushButton* SendMessageButton = nullptr;
  QLabel* SoundLabel = nullptr;
  QTimer FrameTimer;
  // Where a debugger holds the brick ("" while it runs), shown beside the running tasks.
  std::function<std::string()> StopText;

 signals:
  // A sound began, in the order the brick plays them: its line ("Sound: beep").
  void SoundPlayed(const QString& line);

 private:
  QWidget* BuildSide();
  QWidget* BuildTimeRow();
  QWidget* BuildMessageRow();
  void ConnectInputs();
  void ShowLists(const TBrickFace& face);
  void ShowVariables(const TBrickFace& face);
  void ShowSounds(const TBrickFace& face);
  void PlayNextSound();

  TBrickThread& Brick;
  TBrickSounds Sounds;
  size_t SoundsSeen = 0;
  std::deque<TSimSound> SoundsWaiting;  // begun on the brick, not yet played: one after another
  QTimer SoundTurn;                      // runs until the next waiting sound's turn
  TBrickFace Last;               // the last look, to paint only what changed
  bool LookedOnce = false;
  std::string LastStop;          // the debugger's stop last shown
  QElapsedTimer SinceFrame;      // wall time between two looks, for the turning wheels
};
