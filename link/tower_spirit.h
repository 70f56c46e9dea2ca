#pragma once
// The brick control for a real RCX behind a serial IR tower. A command outside a task or sub is
// sent at once; between BeginOfTask and Endoftask (BeginOfSub and EndofSub) the calls become the
// brick's byte code, downloaded in blocks at the closing call. Where the brick has no operation
// the call returns false and nothing is sent.

#include <functional>

#include "compiler/loop_counters.h"
#include "compiler/rcx_compiler.h"
#include "tower/serial_ports.h"
#include "link/spirit.h"
#include "tower/tower_link.h"

class TTowerSpirit : public TSpirit {
  Q_OBJECT

 public:
  // Port number 1 to 4 to device path ("" = no such port); tests map ports to ptys.
  using TPortDevice = std::function<QString(int port)>;

  // Download-done codes of the host's own (the brick's refusals are its positive status bytes).
  static constexpr int16_t kLinkFailed = -1;   // no tower, no reply or a garbled echo after the retries
  static constexpr int16_t kNotOpen = -2;      // no port open, or the tower was lost
  static constexpr int16_t kCannotHold = -3;   // a program the brick cannot hold: nothing was sent
  static constexpr int16_t kNoBlock = -4;      // a closing call with no matching task or sub open

  static constexpr int kDefaultRetries = 2;    // retransmissions after the first try
  static constexpr int kMostRetries = 9;       // bounds the wait on a dead link
  static constexpr size_t kBlockData = 20;     // data bytes per download block
  static constexpr TTowerLink::TDuration kBlockReplyTimeout{1000};

  explicit TTowerSpirit(TPortDevice portDevice = SerialPortDevice, QObject* parent = nullptr);
  // With the line for each device made by makeLine (tests give a tower of another kind).
  TTowerSpirit(TPortDevice portDevice, TTowerLink::TLineFactory makeLine, QObject* parent = nullptr);
  ~TTowerSpirit() override;

  int16_t ComPortNo() const override { return Port; }
  void SetComPortNo(int16_t port) override;

  bool On(const QString& motors) override;
  bool Off(const QString& motors) override;
  bool Float(const QString& motors) override;
  bool SetFwd(const QString& motors) override;
  bool SetRwd(const QString& motors) override;
  bool AlterDir(const QString& motors) override;
  bool SetPower(const QString& motors, int16_t source, int16_t number) override;

  bool If(int16_t source1, int16_t number1, int16_t op, int16_t source2, int16_t number2) override;
  bool While(int16_t source1, int16_t number1, int16_t op, int16_t source2, int16_t number2) override;

  bool SetEvent(int16_t source, int16_t number, int16_t time) override;
  bool SetVar(int16_t variable, int16_t source, int16_t number) override;
  bool SumVar(int16_t variable, int16_t source, int16_t number) override;
  bool SubVar(int16_t variable, int16_t source, int16_t number) override;
  bool DivVar(int16_t variable, int16_t source, int16_t number) override;
  bool MulVar(int16_t variable, int16_t source, int16_t number) override;
  bool SgnVar(int16_t variable, int16_t source, int16_t number) override;
  bool AbsVar(int16_t variable, int16_t source, int16_t number) override;
  bool AndVar(int16_t variable, int16_t source, int16_t number) override;
  bool OrVar(int16_t variable, int16_t source, int16_t number) override;
  bool SetSensorMode(int16_t sensor, int16_t mode, int16_t slope) override;

  bool ClearEvent(int16_t source, int16_t number) override;
  bool Loop(int16_t source, int16_t number) override;
  bool Wait(int16_t source, int16_t number) override;
  bool DatalogNext(int16_t source, int16_t number) override;
  bool SelectDisplay(int16_t source, int16_t number) override;
  bool SendPBMessage(int16_t source, int16_t number) override;
  bool SetSensorType(int16_t sensor, int16_t type) override;
  bool PlayTone(int16_t frequency, int16_t time) override;
  bool SetWatch(int16_t hours, int16_t minutes) override;
  bool SetRetransmitRetries(int16_t immediate, int16_t download) override;
  int16_t Poll(int16_t source, int16_t number) override;
  QVariant UploadDatalog(int16_t from, int16_t size) override;

  bool BeginOfTask(int16_t task) override;
  bool DeleteTask(int16_t task) override;
  bool StartTask(int16_t task) override;
  bool StopTask(int16_t task) override;
  bool BeginOfSub(int16_t sub) override;
  bool DeleteSub(int16_t sub) override;
  bool Gosub(int16_t sub) override;
  bool ClearSensorValue(int16_t sensor) override;
  bool PlaySystemSound(int16_t sound) override;
  bool ClearTimer(int16_t timer) override;
  bool PBPowerDownTime(int16_t minutes) override;
  bool SelectPrgm(int16_t slot) override;
  bool SetDatalog(int16_t size) override;
  bool PBTxPower(int16_t range) override;

  bool Endloop() override;
  bool Endwhile() override;
  bool Endif() override;
  bool Else() override;
  bool DeleteAllTasks() override;
  bool DeleteAllSubs() override;
  bool StopAllTasks() override;
  bool OpenPort() override;
  bool CheckCabling() override;
  bool CheckTower() override;
  bool PBAlive() override;
  bool ClosePort() override;
  int16_t Endoftask() override;
  int16_t EndofSub() override;
  int16_t BatteryLevel() override;

  QString PortDiagnostic() const override { return Diagnostic; }
  void BeginUserAction() override;

  // The firmware requests (tower_firmware.cpp).
  std::optional<TRcxVersions> ReadVersions() override;
  TFirmwareOutcome DownloadFirmware(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks) override;

  // The exchange layer, for the benchmark's byte counts.
  const TTowerLink& Link() const { return Tower; }

 private:
  // Held for the length of one call on the control: a call that starts while another is under
  // way (from inside WhileWaiting) is refused with TSpiritError and does nothing.
  class TCall {
   public:
    explicit TCall(TTowerSpirit& spirit);
    ~TCall() { Spirit.InCall = false; }
    TCall(const TCall&) = delete;
    TCall& operator=(const TCall&) = delete;

   private:
    TTowerSpirit& Spirit;
  };

  bool InBlock() const { return Compiler.IsOpen(); }
  bool Command(const TBytes& body);
  bool Outputs(const QString& motors, uint8_t opcode, uint8_t code);
  bool Arithmetic(uint8_t opcode, int16_t variable, int16_t source, int16_t number);
  bool Refused(const char* why);
  TReply Ask(const TBytes& body, int attempts, TTowerLink::TDuration timeout = TTowerLink::kReplyTimeout);
  bool Check(TLinkResult result);
  void NoteSilence(TLinkResult result);
  TReply AskForValue(const TBytes& body, size_t payload, const char* what);
  int16_t CloseAndReport(TBlockKind kind);
  int16_t CloseBlock(TBlockKind kind, int& number);
  int16_t Transfer(const TCompiledBlock& block);
  int16_t SendBlock(const TBytes& body);
  static int16_t LinkCode(TLinkResult result);

  TPortDevice PortDevice;                 // port number to device path
  int16_t Port = 1;                       // ComPortNo
  TTowerLink Tower;                       // the line to the tower
  TRcxCompiler Compiler;                  // the task or sub being built
  TLoopCounters LoopCounters;             // the loops of what was downloaded, slot by slot
  QString Diagnostic;                     // why the last port operation failed
  int ImmediateAttempts = 1 + kDefaultRetries;  // tries of a direct request
  int DownloadAttempts = 1 + kDefaultRetries;   // tries of a download frame
  bool BrickSilent = false;               // the tower or brick missed a request after every attempt
  bool SkippedSilent = false;             // the last request was not sent, the brick being silent
  QString SilenceReason;                  // what the request that found the brick silent was told
  bool InCall = false;                    // a call on the control is under way
};
