// The brick control's calls as the window makes them, against the simulated brick on a
// pseudo-terminal: the wait on the line runs in short slices with the WhileWaiting hook between
// them, a call started from inside that hook is refused without touching the line, a new user
// action asks a silent brick again, and a tower that does not echo is driven on its replies alone,
// however late they come.
// The driver runs on the compressed clock, the brick's processing compressed with it, but for the
// wait that shows the hook's slices, which runs at the real timing.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "tower/serial_line.h"
#include "driver/tower_spirit.h"
#include "sim/pty_brick.h"
#include "tests/support/compressed_timing.h"

namespace {

using namespace std::chrono_literals;

constexpr int16_t VAR = 0, CON = 2;

// The serial line of a tower that does not hear itself (as the USB tower does not).
class TNoEchoLine : public TSerialLine {
 public:
  bool Echoes() const override { return false; }
};

// A line that opens but cannot send all of a packet, as an adapter stuck mid-write.
class TShortWriteLine : public TTowerLine {
 public:
  bool Open(const QString&) override { return Opened = true; }
  void Close() override { Opened = false; }
  bool IsOpen() const override { return Opened; }
  bool Echoes() const override { return true; }
  bool Write(const TBytes& bytes) override {
    Why = QString("Only 3 of %1 bytes could be written.").arg(bytes.size());
    return false;
  }
  TLineRead Read(TBytes&, std::chrono::milliseconds) override { return TLineRead::Timeout; }
  void Flush() override {}
  QString Diagnostic() const override { return Why; }

 private:
  bool Opened = false;
  QString Why;
};

}  // namespace

class TstTowerCalls : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TTowerSpirit> Spirit;

  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick(std::forward<F>(fn));
  }
  size_t RequestsWith(uint8_t plainOpcode) {
    return OnBrick([&](TSimBrick& b) {
      return static_cast<size_t>(std::count_if(b.Requests.begin(), b.Requests.end(), [&](const TBytes& request) {
        return RcxFrame::PlainOpcode(request[0]) == plainOpcode;
      }));
    });
  }
  void Connect(TTowerSpirit& spirit) {
    QVERIFY(spirit.OpenPort());
    QVERIFY(spirit.CheckCabling());
  }
  std::unique_ptr<TTowerSpirit> SpiritOn(TTowerLink::TLineFactory makeLine,
                                         const TDriverTiming& timing = CompressedTiming()) {
    const QString path = QString::fromStdString(Brick->SlavePath());
    return std::make_unique<TTowerSpirit>([path](int) { return path; }, std::move(makeLine), timing);
  }

 private slots:
  void init() {
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
    Spirit = SpiritOn(MakeTowerLine);
  }

  void cleanup() {
    Spirit.reset();
    Brick.reset();
  }

  // A brick that thinks 300 ms before it answers: the hook keeps being called all the while.
  void WaitingRunsTheHookInShortSlices() {
    Spirit = SpiritOn(MakeTowerLine, TDriverTiming{});
    Connect(*Spirit);
    OnBrick([](TSimBrick& b) { b.ReplyGap = 300ms; });
    int calls = 0;
    Spirit->WhileWaiting = [&calls] { ++calls; };
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Spirit->Poll(VAR, 0), int16_t(0));
    const qint64 waited = clock.elapsed();
    QVERIFY(waited >= 300);
    // Slices of at most about 10 ms: a loaded machine may stretch some, never most of them.
    QVERIFY2(calls >= waited / 40, qPrintable(QString("%1 calls in %2 ms").arg(calls).arg(waited)));
  }

  // Every kind of call, started from inside the hook while a poll waits, is refused with a clear
  // message and sends nothing; the poll itself goes on and gets its value.
  void ACallFromInsideTheHookIsRefused() {
    Connect(*Spirit);
    QVERIFY(Spirit->SetVar(7, CON, 321));
    OnBrick([](TSimBrick& b) { b.ReplyGap = Compressed(100ms); });
    QStringList refusals;
    int tries = 0;
    const auto refused = [&refusals](const std::function<void()>& call) {
      try {
        call();
        refusals << "carried out";
      } catch (const TSpiritError& error) {
        refusals << QString::fromStdString(error.what());
      }
    };
    Spirit->WhileWaiting = [&] {
      if (tries++ > 0) return;
      refused([&] { Spirit->Poll(VAR, 7); });
      refused([&] { Spirit->PBAlive(); });
      refused([&] { Spirit->BeginOfTask(1); });
      refused([&] { Spirit->Endoftask(); });
      refused([&] { Spirit->SetComPortNo(3); });
      refused([&] { Spirit->ClosePort(); });
      refused([&] { Spirit->ReadVersions(); });
      refused([&] { Spirit->DownloadFirmware(TFirmwareImage{}, {}); });
      Spirit->BeginUserAction();  // no call on the brick: quietly nothing
    };
    const size_t polls = RequestsWith(0x12), alives = RequestsWith(0x10);
    QCOMPARE(Spirit->Poll(VAR, 7), int16_t(321));
    QCOMPARE(refusals.size(), 8);
    for (const QString& refusal : refusals) QVERIFY2(refusal.contains("busy with another call"), qPrintable(refusal));
    QCOMPARE(RequestsWith(0x12), polls + 1);
    QCOMPARE(RequestsWith(0x10), alives);
    QCOMPARE(Spirit->ComPortNo(), int16_t(1));
    Spirit->WhileWaiting = nullptr;
    QVERIFY(Spirit->Link().IsOpen());
    QVERIFY(Spirit->PBAlive());
  }

  // The done event comes once the download call is over: its handler plays the closing sound.
  void TheDoneEventMayCallTheControl() {
    Connect(*Spirit);
    bool played = false;
    connect(Spirit.get(), &TSpirit::OnDownloadDone, this, [&](int16_t code, int16_t) {
      played = code == 0 && Spirit->PlaySystemSound(2);
    });
    QVERIFY(Spirit->BeginOfTask(0));
    QVERIFY(Spirit->PlaySystemSound(1));
    QCOMPARE(Spirit->Endoftask(), int16_t(0));
    QVERIFY(played);
  }

  // A brick that missed a request is not asked again within the same action (a send ends at its
  // next record), but the next action sends its request, and once the brick answers all is as before.
  void ANewActionAsksASilentBrickAgain() {
    Connect(*Spirit);
    OnBrick([](TSimBrick& b) { b.Faults.DropReplies = -1; });
    Spirit->BeginUserAction();
    QVERIFY(!Spirit->SetFwd("0"));
    const size_t heard = RequestsWith(0xE1);
    QVERIFY_THROWS_EXCEPTION(TSpiritError, Spirit->SetFwd("1"));
    QCOMPARE(RequestsWith(0xE1), heard);

    Spirit->BeginUserAction();
    QVERIFY_THROWS_EXCEPTION(TSpiritError, Spirit->Poll(VAR, 0));
    QVERIFY(RequestsWith(0x12) > 0);

    OnBrick([](TSimBrick& b) { b.Faults = TSimFaults{}; });
    QVERIFY_THROWS_EXCEPTION(TSpiritError, Spirit->Poll(VAR, 0));  // still the same action
    Spirit->BeginUserAction();
    QCOMPARE(Spirit->Poll(VAR, 0), int16_t(0));
    QVERIFY(Spirit->SetFwd("1"));
  }

  // A tower that does not echo: no wake-up on the wire, the tower check passes on the brick's
  // answer, requests and downloads go by their replies, a silent brick is asked every attempt.
  void ATowerWithoutEchoGoesByTheReplies() {
    OnBrick([](TSimBrick& b) { b.Faults.NoEcho = true; });
    std::unique_ptr<TTowerSpirit> spirit = SpiritOn([](const QString&) { return std::make_unique<TNoEchoLine>(); });
    QVERIFY(spirit->OpenPort());
    QVERIFY(spirit->CheckCabling());
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.BytesIn; }), size_t(0));
    QVERIFY(spirit->CheckTower());
    QVERIFY(spirit->PBAlive());
    QVERIFY(spirit->SetVar(2, CON, 55));
    QCOMPARE(spirit->Poll(VAR, 2), int16_t(55));
    QVERIFY(spirit->SendPBMessage(CON, 9));
    QVERIFY(spirit->BeginOfTask(0));
    QVERIFY(spirit->PlaySystemSound(1));
    QCOMPARE(spirit->Endoftask(), int16_t(0));
    QTRY_COMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.Message; }), uint8_t(9));

    OnBrick([](TSimBrick& b) { b.Faults.DropReplies = -1; });
    const size_t alives = RequestsWith(0x10);
    QVERIFY(spirit->CheckTower());  // nothing garbled came back
    QVERIFY(!spirit->PBAlive());
    QCOMPARE(RequestsWith(0x10), alives + 1 + 1 + TTowerSpirit::kDefaultRetries);
  }

  // SetVar tells of every failure by its result, as the poll panel's warning needs: a brick that
  // does not answer, one found silent before, a tower gone away.
  void SetVarFailsByItsResult() {
    Connect(*Spirit);
    OnBrick([](TSimBrick& b) { b.Faults.DropReplies = -1; });
    QVERIFY(!Spirit->SetVar(1, CON, 5));
    QVERIFY(!Spirit->SetVar(1, CON, 6));  // not even sent: the brick was silent a moment ago
    OnBrick([](TSimBrick& b) { b.Faults = TSimFaults{}; });
    Spirit->BeginUserAction();
    QVERIFY(Spirit->SetVar(1, CON, 7));
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.Variables[1]; }), int16_t(7));
    Brick->Stop();
    QVERIFY(!Spirit->SetVar(1, CON, 8));
    QVERIFY(!Spirit->SetVar(1, CON, 9));
  }

  // A serial tower that does not hear itself while the brick answers: the tower check says that
  // no echo came (not that it was garbled), and a message the brick took is not reported failed.
  void NoEchoIsToldAsSuch() {
    Connect(*Spirit);
    OnBrick([](TSimBrick& b) { b.Faults.NoEcho = true; });
    QVERIFY(!Spirit->CheckTower());
    QVERIFY2(Spirit->PortDiagnostic().contains("No echo"), qPrintable(Spirit->PortDiagnostic()));
    QVERIFY(Spirit->SendPBMessage(CON, 42));
    QTRY_COMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.Message; }), uint8_t(42));
  }

  // The exchange does not hang on the echo: a brick that answers late, its tower not hearing
  // itself, is waited for as any reply is, at the real timing; the first request, the poll, a
  // SetVar and the battery all get through, and the tower check still tells that no echo came.
  void ARequestWithoutEchoWaitsForTheReply() {
    Spirit = SpiritOn(MakeTowerLine, TDriverTiming{});
    QVERIFY(Spirit->OpenPort());
    OnBrick([](TSimBrick& b) {
      b.Faults.NoEcho = true;
      b.Pacing = true;
      b.ReplyGap = 400ms;
      b.Rcx.Variables[4] = 321;
    });
    QVERIFY(Spirit->PBAlive());
    QCOMPARE(Spirit->Poll(VAR, 4), int16_t(321));
    QVERIFY(Spirit->SetVar(5, CON, -7));
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.Variables[5]; }), int16_t(-7));
    QVERIFY(Spirit->BatteryLevel() > 0);
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Repeats; }), 0);
    QVERIFY(!Spirit->CheckTower());
    QVERIFY2(Spirit->PortDiagnostic().contains("No echo"), qPrintable(Spirit->PortDiagnostic()));
  }

  // A write that does not go through is reported with its reason, never taken for sent.
  void AShortWriteIsReported() {
    std::unique_ptr<TTowerSpirit> spirit = SpiritOn([](const QString&) { return std::make_unique<TShortWriteLine>(); });
    QVERIFY(spirit->OpenPort());
    QVERIFY(!spirit->CheckCabling());
    QVERIFY2(spirit->PortDiagnostic().contains("Only 3 of 1 bytes"), qPrintable(spirit->PortDiagnostic()));
    QVERIFY(spirit->OpenPort());
    try {
      spirit->On("0");
      QFAIL("the command was taken for sent");
    } catch (const TSpiritError& error) {
      QVERIFY2(QString(error.what()).contains("Only 3 of"), error.what());
    }
    QVERIFY(!spirit->Link().IsOpen());
  }

  // No datalog set up: the upload still begins with the size entry, which counts itself alone.
  void DatalogWithoutLogHasItsSizeEntry() {
    Connect(*Spirit);
    const QVariantList entries = Spirit->UploadDatalog(0, 5).toList();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].toList(), (QVariantList{0xFF, 1}));
  }
};

QTEST_MAIN(TstTowerCalls)
#include "tst_tower_calls.moc"
