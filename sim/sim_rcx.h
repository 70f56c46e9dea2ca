#pragma once
// The simulated RCX behind the simulated tower: its variables, timers, sensors, outputs, program
// slots, datalog and clock, the download state machine, and a small machine that runs downloaded
// tasks in simulated time. Requests arrive as packet bodies (opcode and arguments) already
// unframed; the wire, the echo and the toggle bit are the tower's business (sim_brick.h).

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tower/rcx_frame.h"

using TSimTime = std::chrono::microseconds;

struct TSimSensor {
  uint8_t Type = 0;       // 0 none/raw, 1 touch, 2 temperature, 3 light, 4 rotation
  uint8_t Mode = 0;       // (mode << 5) | slope
  int16_t Value = 0;      // reading in the current mode
  uint16_t Raw = 1023;    // raw reading 0..1023 (nothing attached reads high)
  bool Boolean = false;   // boolean reading
  int16_t Count = 0;      // edges, pulses or rotation steps since the value was cleared
  std::function<int16_t(TSimTime)> Script;      // when set, gives Value at each read (a changing sensor)
  std::function<uint16_t(TSimTime)> RawScript;  // when set, gives Raw at each read, the value by the rules
};

struct TSimOutputEvent {
  TSimTime At;
  int Output;     // 0..2 = A..C
  uint8_t State;  // the new state byte
};

struct TSimSound {
  TSimTime At;         // when it starts playing: the brick plays its queue one after another
  int System;          // system sound 0..5, or -1 for a tone
  uint16_t Frequency;  // tone only, Hz
  uint8_t Duration;    // tone only, 10 ms units
  bool Heard = true;   // false: the queue was full and dropped it
};

// How long a sound plays.
TSimTime SoundLength(const TSimSound& sound);

struct TSimDatalogEntry {
  uint8_t Type;
  int16_t Value;
};

class TSimRcx {
 public:
  static constexpr int kVariables = 32, kTimers = 4, kSensors = 3, kOutputs = 3;
  static constexpr int kSlots = 5, kTasks = 10, kSubs = 8, kLoopCounters = 4;
  static constexpr size_t kDefaultMemory = 6144;  // user memory shared by code and datalog
  static constexpr TSimTime kInstructionTime = std::chrono::milliseconds(1);
  static constexpr TSimTime kSampleTime = std::chrono::milliseconds(3);  // the inputs are read this often
  static constexpr int kSoundQueue = 8;  // sounds waiting or playing

  // Status bytes of the download replies.
  static constexpr uint8_t kOk = 0, kNoMemory = 1, kBadIndex = 2, kBlockChecksum = 3, kNoDownload = 6;

  TSimRcx();

  // Carries out one request body. The reply payload, or nothing when the brick stays silent.
  std::optional<TBytes> Execute(const TBytes& body);
  // Lets simulated time pass: running tasks step, timers and the clock move.
  void Advance(TSimTime delta);
  TSimTime Now() const { return Clock; }

  // A value by source and argument, as Poll and the byte code read it.
  int16_t Value(int source, int argument);

  // What is on an input changes: a raw value, or a rotation sensor turned by steps; the readings
  // follow the sensor's type and mode (sim_sensors.h).
  void SetSensorRaw(int sensor, uint16_t raw);
  void TurnSensor(int sensor, int steps);
  // A raw value set from outside (a control, a script): a moving input stops there.
  void HoldSensorRaw(int sensor, uint16_t raw);

  // The brick's own buttons and display (sim_panel.cpp).
  void PressOnOff();
  void PressRun();   // starts the current slot's first task, or stops the program
  void PressPrgm();  // the next program slot
  void PressView();  // the next thing to show: the watch, inputs 1 to 3, outputs A to C
  // The display's main field as the brick shows it now: the watch, a reading or an output.
  std::string DisplayText() const;
  int WatchMinutesNow() const;                 // the watch, minutes since midnight
  bool PoweredOn = true;                       // off: nothing runs and nothing is heard

  // State that tests read and set directly.
  std::array<int16_t, kVariables> Variables{};
  std::array<uint8_t, kOutputs> Outputs{};   // state bytes: power 0..7, 0x08 reverse, 0x40 off, 0x80 on
  std::array<TSimSensor, kSensors> Sensors{};
  uint16_t BatteryMillivolts = 9300;
  uint8_t TransmitRange = 0;                  // 0 short, 1 long
  uint8_t PowerDownMinutes = 15;              // 0 = never off
  int Program = 0;                            // current slot 0..4
  int16_t Display = 0;
  uint8_t Message = 0;                        // last IR message received
  bool FirmwareInstalled = true;             // false: only the ROM answers (sim_rom.cpp)
  uint8_t FirmwareMajor = 3, FirmwareMinor = 9;  // the version reported while FirmwareInstalled
  TSimTime UnlockTime = std::chrono::milliseconds(800);  // the ROM checks the image before it answers
  int FirmwareDownloads = 0;                  // images unlocked, for tests
  size_t MemoryLimit = kDefaultMemory;
  bool RefuseDownloads = false;               // every start download gets "not enough memory"

  // Whether the sound queue holds as many sounds as it can, waiting or playing.
  bool SoundQueueFull() const;

  // What happened, for tests: output changes, sounds, messages a program sent.
  std::vector<TSimOutputEvent> OutputLog;
  std::vector<TSimSound> Sounds;              // every sound asked for, in order, those dropped marked
  std::vector<uint8_t> SentMessages;
  std::function<void(uint8_t)> OnSendMessage;  // a program broadcast a message frame
  std::function<void(const TSimOutputEvent&)> OnOutputChange;  // an output changed state

  // Stored code by slot (a sub with the return the firmware appends); empty = no such task or sub.
  const std::optional<TBytes>& Task(int slot, int task) const { return Slots[slot].Tasks[task]; }
  const std::optional<TBytes>& Sub(int slot, int sub) const { return Slots[slot].Subs[sub]; }
  bool TaskRunning(int task) const;
  bool AnyTaskRunning() const;
  int TimesTurnedOn(int output) const;        // transitions into "on" in OutputLog
  const std::vector<TSimDatalogEntry>& Datalog() const { return Log; }
  size_t MemoryUsed() const;
  int DownloadLengthMismatches = 0;           // downloads whose blocks did not add up to the length

  // The state after the batteries were out: no firmware, no programs, no datalog.
  void RemoveFirmware();
  // How long the brick works on a request before its reply starts.
  TSimTime ProcessingTime(const TBytes& body) const;

  // The debugger's hold (sim_halt.cpp): while halted the tasks stand and the machine's time with
  // them (timers, waits, the watch), while the tower goes on answering. StopBefore is asked before
  // each instruction a task is about to carry out; true halts the machine there.
  struct TTaskPlace {
    bool Running = false;
    bool InSub = false;
    int Block = 0;         // the task's number, or the sub's while InSub
    size_t Pc = 0;         // the next instruction
    bool Waiting = false;  // in a Wait: Pc is already past it
  };
  TTaskPlace Place(int task) const;
  std::function<bool(int task)> StopBefore;
  void Halt();
  void Resume();
  bool Halted() const { return IsHalted; }
  TSimTime MachineTime() const { return (IsHalted ? HaltedAt : Clock) - Lost; }

  // Direct ways in for tests (the same as the requests).
  void StartTask(int task);
  void StopAllTasks();

 private:
  struct TSlot {
    std::array<std::optional<TBytes>, kTasks> Tasks;
    std::array<std::optional<TBytes>, kSubs> Subs;
  };
  struct TDownload {
    bool Active = false;
    bool IsSub = false;
    int Number = 0;
    size_t Length = 0;
    uint16_t NextBlock = 1;
    TBytes Code;
  };
  struct TFirmwareLoad {
    bool Active = false;                // started, block 0 not yet in
    bool Complete = false;              // every block in and the image's checksum right
    uint16_t Address = 0;
    uint16_t Checksum = 0;              // as announced by the start
    uint16_t NextBlock = 1;
    TBytes Image;
  };
  struct TRun {
    bool Running = false;
    size_t Pc = 0;                      // next instruction in the task, or in the sub when InSub
    bool InSub = false;
    int SubNumber = 0;
    size_t ReturnPc = 0;                // the task's one return address
    bool NestedCall = false;            // a sub called a sub: its return stops everything
    TSimTime WaitUntil{0};
    std::vector<int> LoopCounters;      // innermost last, at most kLoopCounters
  };

  // Requests, by concern.
  std::optional<TBytes> DoArithmetic(const TBytes& body);
  std::optional<TBytes> DoOutputs(const TBytes& body);
  std::optional<TBytes> DoTasks(const TBytes& body);
  std::optional<TBytes> DoSensors(const TBytes& body);
  std::optional<TBytes> DoDatalog(const TBytes& body);
  std::optional<TBytes> DoDownload(const TBytes& body);
  std::optional<TBytes> DoSettings(const TBytes& body);
  std::optional<TBytes> DoQueries(const TBytes& body);
  // The ROM alone (sim_rom.cpp).
  std::optional<TBytes> DoRom(const TBytes& body);
  std::optional<TBytes> FirmwareBlock(const TBytes& body);
  std::optional<TBytes> UnlockFirmware(const TBytes& body);
  uint8_t StartDownload(bool isSub, int number, size_t length);
  std::optional<TBytes> TransferBlock(const TBytes& body);
  void StoreDownload();
  TBytes MemoryMap() const;

  void SetOutputs(uint8_t mask, uint8_t set, uint8_t clear, bool flipDirection = false);
  void StopTask(int task);
  void ClearSensor(int sensor);
  void ReadSensor(int sensor);          // a value script's value now

  // What the brick does by itself (sim_background.cpp): the inputs sampled, the sounds queued.
  bool InputsMove() const;
  void SampleInputs();
  void QueueSound(int system, uint16_t frequency, uint8_t duration);
  void SilenceSounds();  // switched off: the sounds still waiting are never heard

  // The task machine (sim_vm.cpp).
  void Tick();
  void Step(int task, TRun& run);
  bool Control(TRun& run, const TBytes& code, size_t at);
  void Jump(TRun& run, size_t field, int offset);
  void Gosub(TRun& run, int sub);
  void Return(TRun& run);

  TSimTime Clock{0};
  TSimTime NextTick{0};
  TSimTime NextSample{0};
  TSimTime SoundsEnd{0};                // when the last queued sound has played
  std::array<TSlot, kSlots> Slots;
  std::array<TRun, kTasks> Runs;
  std::array<TSimTime, kTimers> TimerStart{};
  int WatchMinutes = 0;                 // set by SetWatch
  TSimTime WatchSetAt{0};
  TDownload Loading;
  TFirmwareLoad FirmwareLoad;
  size_t DatalogCapacity = 0;           // data entries, the size entry not counted; 0 = no log
  std::vector<TSimDatalogEntry> Log;    // data entries
  uint32_t RandomState = 0x2545F491u;
  bool IsHalted = false;                // the debugger's hold
  TSimTime HaltedAt{0};                 // the clock when it began
  TSimTime Lost{0};                     // time spent halted, not the machine's
  TSimTime TickGap{0};                  // the next tick, after HaltedAt
  int TickFrom = 0;                     // the task a halted tick goes on with
};
