#pragma once
// Driving the brick by hand, over the link session: outputs, inputs, sounds, program slots and
// tasks, messages, the brick's settings, a line of statements carried out at once and the brick's
// memory. Each operation takes the link for itself alone, as a single poll does, and gives it back
// at once; while a send, a link test, an autopoll, the watch or a firmware download holds it, the
// operation asks nothing and says so in one line. Nothing is retried behind the user's back.

#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/link_session.h"
#include "link/memory_map.h"

// How one operation went: carried out, or why not in one line the user reads.
struct TRemoteResult {
  bool Done = false;
  QString Reason;  // "" when done
};

// What an output is told to do.
enum class TOutputAction { Forward, Reverse, Off, Float };

// The keyboard's two-motor drive on outputs A and C.
enum class TDrive { Forward, Reverse, Left, Right, Stop };

// The three readings of one input.
struct TInputReading {
  int16_t Value = 0;
  int16_t Raw = 0;
  int16_t Boolean = 0;
};

// The three inputs read at one tick of the live reading.
struct TLiveInputs {
  bool Waiting = false;          // another action holds the link: nothing was asked
  QList<TInputReading> Readings; // inputs 1, 2, 3 as far as they answered
  QString Reason;                // why the next one did not answer, when fewer than three did
};

// The statement line checked as a program of its own.
struct TStatementCheck {
  bool Passed = false;
  QString Message;      // the error as the check's box shows it ("Error 3 Unknown command")
  int SelStart = 0;     // the faulty characters in the line, 0-based
  int SelLength = 0;
  TCommandList Program;  // the checked statements
};

// Checks one line of statements (Windows-1252 text of the field) with the document's user-string
// lines, as Check checks the editor.
TStatementCheck CheckStatementLine(const QString& line, const QStringList& userStrings = {});

class TRemoteControl {
 public:
  explicit TRemoteControl(TLinkSession& session) : Session(session) {}

  static constexpr int kMaxPower = 7;
  static constexpr int kSlots = 5;
  static constexpr int kTasks = 10;
  static constexpr int kSounds = 6;
  static constexpr int kDisplays = 7;

  // Outputs by mask: bit 0 A, bit 1 B, bit 2 C.
  TRemoteResult Output(int mask, TOutputAction action);
  TRemoteResult Power(int mask, int power);
  // All three outputs off and every task stopped.
  TRemoteResult StopAll();
  TRemoteResult Drive(TDrive drive);

  TRemoteResult SensorType(int sensor, int type);
  TRemoteResult SensorMode(int sensor, int mode, int slope = 0);
  std::optional<TInputReading> ReadInput(int sensor, QString& reason);
  // One tick of the live reading: the three inputs in turn, up to the first that does not answer.
  TLiveInputs ReadInputs();
  // The mode the brick gives an input when its type is set: raw, boolean, Celsius, percent, angle.
  static int DefaultSensorMode(int type);

  TRemoteResult Sound(int sound);
  TRemoteResult Tone(int frequency, int duration);

  TRemoteResult SelectSlot(int slot);  // 0 to 4, the display shows 1 to 5
  TRemoteResult StartTask(int task);
  TRemoteResult StopTask(int task);
  TRemoteResult StopAllTasks();
  std::optional<int16_t> SelectedSlot(QString& reason);

  // A message 1 to 255 as another brick sends it; the brick does not answer one.
  TRemoteResult Message(int message);
  std::optional<int16_t> LastMessage(QString& reason);

  TRemoteResult Display(int device);          // 0 watch, 1..3 input, 4..6 output A..C
  TRemoteResult PowerDown(int minutes);       // 0: never
  TRemoteResult Range(int range);             // 0 short, 1 long
  TRemoteResult Clock(const QTime& time);
  std::optional<int> BatteryMillivolts(QString& reason);

  std::optional<TBrickMemoryMap> Memory(QString& reason);

  // A checked program of immediate statements through the session's send, without a link test:
  // the brick is asked only for the statements themselves.
  TRemoteResult Statements(const TCommandList& program);

  // Asks nothing: another action holds the link or a call is under way.
  bool Occupied() const;

  TLinkSession& Session;

 private:
  // Holds the link for one operation: "already occupied" when it cannot, the brick's reason when
  // a call raised or was not carried out.
  TRemoteResult Hold(const std::function<bool()>& calls);
  template <class T>
  std::optional<T> Read(const std::function<T()>& read, QString& reason);
  bool Directions(int forwardMask, int reverseMask);
};

// The one-line reason of an operation refused because another action holds the link.
extern const char* const RemoteOccupied;
