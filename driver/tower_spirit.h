#pragma once
// The brick control for a real RCX behind a serial IR tower. A command outside a task or sub is
// sent at once; between BeginOfTask and Endoftask (BeginOfSub and EndofSub) the calls become the
// brick's byte code, downloaded in blocks at the closing call. Where the brick has no operation
// the call returns false and nothing is sent. Each operation is a row of the driver's table: the
// routine that carries it out and the brick's opcode it sends.

#include <functional>
#include <memory>

#include "compiler/loop_counters.h"
#include "compiler/rcx_compiler.h"
#include "driver/driver_timing.h"
#include "link/spirit.h"
#include "tower/serial_ports.h"
#include "tower/tower_link.h"

class TTowerSpirit : public TSpirit {
  Q_OBJECT

 public:
  // Port number 1 to 4 to device path ("" = no such port); tests map ports to ptys.
  using TPortDevice = std::function<QString(int port)>;

  // Download-done codes of the host's own (the brick's refusals are its positive status bytes).
  static constexpr int16_t kLinkFailed = -1;   // no tower, no reply or a garbled echo after the retries
  static constexpr int16_t kNotOpen = -2;      // no port open, or the tower was lost
  // kCannotHold (TSpirit's): a program the brick cannot hold, nothing was sent
  static constexpr int16_t kNoBlock = -4;      // a closing call with no matching task or sub open

  static constexpr int kDefaultRetries = 2;    // retransmissions after the first try
  static constexpr int kMostRetries = 9;       // bounds the wait on a dead link
  static constexpr size_t kBlockData = 20;     // data bytes per download block

  // With the line for each device made by makeLine (tests give a tower of another kind) and the
  // driver's waits (tests of faults give them compressed).
  explicit TTowerSpirit(TPortDevice portDevice = SerialPortDevice, TTowerLink::TLineFactory makeLine = MakeTowerLine,
                        TDriverTiming timing = {}, QObject* parent = nullptr);
  ~TTowerSpirit() override;

  int16_t ComPortNo() const override { return Port; }
  QString PortDiagnostic() const override { return Diagnostic; }
  bool PortOpen() const override { return Tower.IsOpen(); }
  void BeginUserAction() override;

  // The exchange layer, for the benchmark's byte counts.
  const TTowerLink& Link() const { return Tower; }
  // Each block as it closes, before it goes to the brick: where its statements went.
  std::function<void(const TCompiledBlock& block)> OnBlock;

 protected:
  TSpiritAnswer Carry(const TSpiritCall& call) override;
  // The firmware requests (tower_firmware.cpp).
  std::optional<TRcxVersions> Versions() override;
  std::optional<TBrickMemoryMap> MemoryMap() override;
  TFirmwareOutcome Firmware(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks) override;
  // What this driver downloaded, kept for its own guard at each download.
  std::optional<TLoopCounters> KeptLoops() override { return LoopCounters; }
  void AdoptKeptLoops(const TLoopCounters& loops) override { LoopCounters = loops; }
  // A program compiled with nothing sent (tower_rehearsal.cpp).
  bool StartRehearsal() override;
  TProgramPlan EndRehearsal() override;

 private:
  struct TRow;
  // Carries out one operation; the row gives the brick's opcode and a code byte it needs.
  using THandler = TSpiritAnswer (TTowerSpirit::*)(const TSpiritCall& call, const TRow& row);
  struct TRow {
    TSpiritOp Op;
    THandler Run;
    uint8_t Opcode;   // the brick's opcode, plain form
    uint8_t Code;     // what the handler adds to it: the output mode, the direction, another opcode
  };
  static const TRow& RowOf(TSpiritOp op);

  // The port and the link checks (tower_spirit.cpp).
  TSpiritAnswer ChoosePort(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer OpenLine(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer Cabling(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer TowerCheck(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer Alive(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer CloseLine(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer Retries(const TSpiritCall& call, const TRow& row);

  // Commands, at once or into the block being built (tower_commands.cpp).
  TSpiritAnswer Outputs(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer Power(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer SetVariable(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer Arithmetic(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer NoSuchOperation(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer SensorMode(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer SensorType(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer Bytes(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer Tone(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer DisplaySource(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer Slots(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer ProgramOnly(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer WaitFor(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer Message(const TSpiritCall& call, const TRow& row);

  // Requests with an answer (tower_requests.cpp).
  TSpiritAnswer LogNext(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer LogSize(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer Datalog(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer PollValue(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer Battery(const TSpiritCall& call, const TRow& row);

  // Downloads (tower_downloads.cpp).
  TSpiritAnswer Begin(const TSpiritCall& call, const TRow& row);
  int16_t CloseAndReport(TBlockKind kind);
  TSpiritAnswer EndTask(const TSpiritCall& call, const TRow& row);
  TSpiritAnswer EndSub(const TSpiritCall& call, const TRow& row);

  bool InBlock() const { return Compiler.IsOpen(); }
  bool Rehearsing() const { return Rehearsal.has_value(); }
  TSpiritAnswer Rehearse(const TSpiritCall& call);
  bool Command(const TBytes& body);
  bool Refused(const char* why);
  TReply Ask(const TBytes& body, int attempts);
  TReply Ask(const TBytes& body, int attempts, TTowerLink::TDuration timeout);
  bool Check(TLinkResult result);
  void NoteSilence(TLinkResult result);
  TReply AskForValue(const TBytes& body, size_t payload, const char* what);
  bool LogRequest(const TBytes& body);
  int16_t CloseBlock(TBlockKind kind, int& number);
  int16_t Transfer(const TCompiledBlock& block);
  int16_t SendBlock(const TBytes& body);
  static int16_t LinkCode(TLinkResult result);

  TPortDevice PortDevice;                 // port number to device path
  int16_t Port = 1;                       // ComPortNo
  TDriverTiming Timing;                   // the waits
  TTowerLink Tower;                       // the line to the tower
  TRcxCompiler Compiler;                  // the task or sub being built
  TLoopCounters LoopCounters;             // the loops of what was downloaded, slot by slot
  QString Diagnostic;                     // why the last port operation failed
  int ImmediateAttempts = 1 + kDefaultRetries;  // tries of a direct request
  int DownloadAttempts = 1 + kDefaultRetries;   // tries of a download frame
  bool BrickSilent = false;               // the tower or brick missed a request after every attempt
  bool SkippedSilent = false;             // the last request was not sent, the brick being silent
  QString SilenceReason;                  // what the request that found the brick silent was told
  std::optional<TBrickMemoryMap> KnownMap;  // the map read last, while nothing can have changed it
  std::optional<TProgramPlan> Rehearsal;  // a program's steps while it is compiled with nothing sent
  TRcxCompiler RehearsedOver;             // the block being built before the rehearsal
};

class TTowerPorts;
// The real tower driver reaching its ports through the table.
std::unique_ptr<TSpirit> MakeTowerSpirit(std::shared_ptr<TTowerPorts> ports);
