// The tower driver against the simulated tower and brick on a pseudo-terminal: the link checks,
// values, commands, downloads with their done event, retries, and every fault ending in a false
// result or an error within bounds. The driver runs on the compressed clock, the brick's lateness
// compressed with it; the wire-speed exchange and one fault run at the real timing.
#include <grp.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "sim/pty_brick.h"
#include "tower/serial_ports.h"
#include "driver/tower_spirit.h"
#include "tests/support/compressed_timing.h"
#include "tests/support/tower_and_brick_checks.h"

namespace {

constexpr int16_t VAR = 0, CON = 2, SENVAL = 9;
// ms; a fault must end well before this: a silent brick is waited for about a second per attempt
// at the real timing.
constexpr qint64 kGivesUpWithin = 5000;
constexpr TSimTime kPastEveryAttempt = std::chrono::seconds(5);  // a reply later than every attempt

}  // namespace

class TstTowerSpirit : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TTowerSpirit> Spirit;

  // The simulated tower stands on port 2; port 1 has no device.
  void Connect() {
    QVERIFY(Spirit->OpenPort());
    QVERIFY(Spirit->CheckCabling());
  }
  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick(std::forward<F>(fn));
  }
  size_t RequestsWith(uint8_t plainOpcode) {
    return OnBrick([&](TSimBrick& b) {
      size_t n = 0;
      for (const TBytes& request : b.Requests) n += RcxFrame::PlainOpcode(request[0]) == plainOpcode;
      return n;
    });
  }
  // A fresh brick, and the driver with these waits on port 2.
  void StartOn(const TDriverTiming& timing) {
    Spirit.reset();
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
    const QString path = QString::fromStdString(Brick->SlavePath());
    Spirit = std::make_unique<TTowerSpirit>([path](int port) { return port == 2 ? path : QString(); }, MakeTowerLine,
                                            timing);
    Spirit->SetComPortNo(2);
  }
  // A task long enough for several download blocks: 12 beeps and a loop of 3 sweeps.
  void WriteTask(int16_t task) {
    QVERIFY(Spirit->BeginOfTask(task));
    for (int i = 0; i < 12; ++i) QVERIFY(Spirit->PlaySystemSound(1));
    QVERIFY(Spirit->Loop(CON, 3));
    QVERIFY(Spirit->PlaySystemSound(2));
    QVERIFY(Spirit->Endloop());
  }

 private slots:
  void init() { StartOn(CompressedTiming()); }

  void cleanup() {
    Spirit.reset();
    Brick.reset();
  }

  void LinkChecksOnPortTwo() {
    Spirit->SetComPortNo(1);
    QVERIFY(!Spirit->OpenPort());
    QVERIFY(Spirit->PortDiagnostic().contains("no serial port 1"));
    Spirit->SetComPortNo(2);
    Connect();
    CheckTowerAndBrick(*Spirit, *Brick);
    if (QTest::currentTestFailed()) return;
    QVERIFY(Spirit->ClosePort());
    QVERIFY(!Spirit->PBAlive());
  }

  // A line just opened talks at once: its first request goes out alone, without the wake-up (FF,
  // then the probe) that the link test's cabling check and an idle tower get.
  void FreshLineTalksAtOnce() {
    QVERIFY(Spirit->OpenPort());
    QVERIFY(Spirit->PBAlive());
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.BytesIn; }), size_t(7));
    QVERIFY(Spirit->PBAlive());
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.BytesIn; }), size_t(7 + 7));
  }

  // At 2400 baud the brick's answer takes real time, and the IR link carries one side at a time:
  // no request may start while the brick still sends, not even after the tower's echo check.
  void NeverTalksOverTheBrickAtWireSpeed() {
    TPtyBrick paced;
    QVERIFY2(paced.Start(true), paced.ErrorText().c_str());
    paced.WithBrick([](TSimBrick& b) { b.ReplyGap = std::chrono::milliseconds(20); });
    const QString path = QString::fromStdString(paced.SlavePath());
    TTowerSpirit spirit([path](int) { return path; });
    QVERIFY(spirit.OpenPort());
    QVERIFY(spirit.CheckCabling());
    QVERIFY(spirit.CheckTower());
    QVERIFY(spirit.PBAlive());
    QCOMPARE(spirit.BatteryLevel(), int16_t(9300));
    QVERIFY(spirit.SetVar(1, CON, 6));
    QVERIFY(spirit.BeginOfSub(0));
    QVERIFY(spirit.PlaySystemSound(1));
    QCOMPARE(spirit.EndofSub(), int16_t(0));
    QCOMPARE(spirit.Poll(VAR, 1), int16_t(6));
    QCOMPARE(paced.WithBrick([](TSimBrick& b) { return std::pair(b.Collisions, b.Repeats); }), std::pair(0, 0));
  }

  void PollAndSetVar() {
    Connect();
    QVERIFY(Spirit->SetVar(3, CON, -1234));
    QCOMPARE(Spirit->Poll(VAR, 3), int16_t(-1234));
    OnBrick([](TSimBrick& b) { b.Rcx.Sensors[1].Value = 77; });
    QCOMPARE(Spirit->Poll(SENVAL, 1), int16_t(77));
  }

  // The same request twice in a row must be carried out twice: the second goes out toggled.
  void RepeatedCommandIsCarriedOutTwice() {
    Connect();
    QVERIFY(Spirit->SumVar(5, CON, 4));
    QVERIFY(Spirit->SumVar(5, CON, 4));
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.Variables[5]; }), int16_t(8));
  }

  // A lost reply is recovered by resending the same bytes: answered again, carried out once.
  void DroppedReplyIsRetriedWithoutDoubleEffect() {
    Connect();
    OnBrick([](TSimBrick& b) { b.Faults.DropReplies = 1; });
    QVERIFY(Spirit->SumVar(6, CON, 5));
    QCOMPARE(OnBrick([](TSimBrick& b) { return std::pair(b.Rcx.Variables[6], b.Repeats); }),
             std::pair(int16_t(5), 1));
  }

  void ImmediateOutputsAndSensors() {
    Connect();
    QVERIFY(Spirit->SetFwd("02"));
    QVERIFY(Spirit->On("02"));
    QVERIFY(Spirit->SetSensorType(0, 1));
    QVERIFY(!Spirit->On(""));  // no output named: nothing sent
    const auto state = OnBrick([](TSimBrick& b) { return std::tuple(b.Rcx.Outputs, b.Rcx.Sensors[0].Type); });
    QVERIFY(std::get<0>(state)[0] & 0x80);
    QVERIFY(!(std::get<0>(state)[1] & 0x80));
    QVERIFY(std::get<0>(state)[2] & 0x80);
    QCOMPARE(std::get<1>(state), uint8_t(1));
  }

  void NoBrickOperationIsNotCarriedOut() {
    Connect();
    const size_t before = OnBrick([](TSimBrick& b) { return b.Requests.size(); });
    QVERIFY(!Spirit->SetEvent(VAR, 0, 100));
    QVERIFY(!Spirit->ClearEvent(VAR, 0));
    QVERIFY(!Spirit->Wait(CON, 10));    // program-only statements outside a task
    QVERIFY(!Spirit->Endloop());
    QVERIFY(Spirit->BeginOfTask(1));
    QCOMPARE(Spirit->Poll(VAR, 0), int16_t(0));
    QVERIFY(!Spirit->UploadDatalog(0, 5).isValid());
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Requests.size(); }), before);
  }

  void DownloadRunsOnTheBrick() {
    Connect();
    QSignalSpy done(Spirit.get(), &TSpirit::OnDownloadDone);
    WriteTask(3);
    QCOMPARE(Spirit->Endoftask(), int16_t(0));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done[0][0].value<int16_t>(), int16_t(0));
    QCOMPARE(done[0][1].value<int16_t>(), int16_t(3));
    QCOMPARE(RequestsWith(0x50), size_t(1));  // running tasks stopped first
    QVERIFY(RequestsWith(0x45) >= 2);         // more than one block
    QVERIFY(Spirit->StartTask(3));
    QTRY_VERIFY_WITH_TIMEOUT(OnBrick([](TSimBrick& b) { return !b.Rcx.AnyTaskRunning(); }), 3000);
    const auto sounds = OnBrick([](TSimBrick& b) { return b.Rcx.Sounds; });
    QCOMPARE(std::count_if(sounds.begin(), sounds.end(), [](const TSimSound& s) { return s.System == 1; }), 12);
    QCOMPARE(std::count_if(sounds.begin(), sounds.end(), [](const TSimSound& s) { return s.System == 2; }), 3);
  }

  void SubDownloadAndDroppedBlockReply() {
    Connect();
    QSignalSpy done(Spirit.get(), &TSpirit::OnDownloadDone);
    QVERIFY(Spirit->BeginOfSub(4));
    QVERIFY(Spirit->PlaySystemSound(3));
    QCOMPARE(Spirit->EndofSub(), int16_t(0));
    QCOMPARE(done[0][1].value<int16_t>(), int16_t(4));
    // Announced without the return the brick appends itself.
    QCOMPARE(OnBrick([](TSimBrick& b) { return *b.Rcx.Sub(0, 4); }), (TBytes{0x51, 0x03, 0xF6}));
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Requests[b.Requests.size() - 2]; }),
             (TBytes{0x35, 0x00, 0x04, 0x00, 0x02, 0x00}));
    WriteTask(0);
    // The reply to the second block is lost once; the block goes again and is stored once.
    OnBrick([](TSimBrick& b) {
      b.OnExchange = [&b, armed = false](const TBytes& request, const TBytes&) mutable {
        if (RcxFrame::PlainOpcode(request[0]) != 0x45 || armed) return;
        armed = true;
        b.Faults.DropReplies = 1;
      };
    });
    QCOMPARE(Spirit->Endoftask(), int16_t(0));
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Repeats; }), 1);
    QVERIFY(OnBrick([](TSimBrick& b) { return b.Rcx.Task(0, 0).has_value(); }));
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.DownloadLengthMismatches; }), 0);
  }

  void RefusalsReachTheDoneEvent_data() {
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("expected");
    QTest::newRow("brick out of memory") << 0 << 1;
    QTest::newRow("sub calls a sub") << 1 << int(TTowerSpirit::kCannotHold);
    QTest::newRow("five nested loops") << 2 << int(TTowerSpirit::kCannotHold);
    QTest::newRow("sub number out of range") << 4 << int(TTowerSpirit::kCannotHold);
    QTest::newRow("no reply at all") << 3 << int(TTowerSpirit::kLinkFailed);
  }

  void RefusalsReachTheDoneEvent() {
    QFETCH(int, refusal);
    QFETCH(int, expected);
    Connect();
    QSignalSpy done(Spirit.get(), &TSpirit::OnDownloadDone);
    if (refusal == 1) {
      QVERIFY(Spirit->BeginOfSub(2));
      QVERIFY(!Spirit->Gosub(1));
    } else if (refusal == 4) {
      QVERIFY(!Spirit->BeginOfSub(8));
      QVERIFY(Spirit->PlaySystemSound(1));  // held back with its block, not sent on its own
    } else {
      QVERIFY(Spirit->BeginOfTask(2));
      for (int i = 0; i < 5; ++i) Spirit->Loop(CON, 2);
      for (int i = 0; i < 5; ++i) Spirit->Endloop();
      if (refusal != 2) Spirit->BeginOfTask(2);  // a fresh, holdable task
    }
    OnBrick([&](TSimBrick& b) {
      b.Faults.RefuseDownload = refusal == 0;
      b.Faults.DropReplies = refusal == 3 ? -1 : 0;
    });
    QElapsedTimer clock;
    clock.start();
    const bool sub = refusal == 1 || refusal == 4;
    const int16_t code = sub ? Spirit->EndofSub() : Spirit->Endoftask();
    QVERIFY(clock.elapsed() < kGivesUpWithin);
    QCOMPARE(int(code), expected);
    if (expected == TTowerSpirit::kCannotHold) QVERIFY(Spirit->PortDiagnostic().contains("was not sent"));
    QCOMPARE(done.count(), 1);
    QCOMPARE(int(done[0][0].value<int16_t>()), expected);
    QCOMPARE(done[0][1].value<int16_t>(), int16_t(refusal == 4 ? 8 : 2));
    if (expected == TTowerSpirit::kCannotHold)
      QCOMPARE(RequestsWith(0x25) + RequestsWith(0x35) + RequestsWith(0x51), size_t(0));
    QVERIFY(!Spirit->PortDiagnostic().isEmpty() || refusal == 0);
  }

  // Every fault: the checks that depend on it end false, values raise an error; nothing hangs.
  void FaultsEndFalseWithinBounds_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("cabling");
    QTest::addColumn<bool>("tower");
    QTest::addColumn<bool>("alive");
    QTest::addColumn<bool>("realTiming");
    QTest::newRow("no tower") << 0 << false << false << false << false;
    QTest::newRow("no echo") << 1 << false << false << true << false;
    QTest::newRow("garbled echo") << 2 << false << false << true << false;
    QTest::newRow("all replies dropped") << 3 << true << true << false << false;
    QTest::newRow("all replies dropped at the real timing") << 3 << true << true << false << true;
    QTest::newRow("late reply") << 4 << true << true << false << false;
    QTest::newRow("tower gone after the wake-up") << 5 << true << false << false << false;
  }

  void FaultsEndFalseWithinBounds() {
    QFETCH(int, fault);
    QFETCH(bool, cabling);
    QFETCH(bool, tower);
    QFETCH(bool, alive);
    QFETCH(bool, realTiming);
    if (realTiming) StartOn(TDriverTiming{});
    const TSimTime pastEveryAttempt = realTiming ? kPastEveryAttempt : Compressed(kPastEveryAttempt);
    OnBrick([&](TSimBrick& b) {
      b.Faults.NoTower = fault == 0;
      b.Faults.NoEcho = fault == 1;
      b.Faults.GarbledEcho = fault == 2;
      b.Faults.DropReplies = fault == 3 ? -1 : 0;
      b.Faults.ReplyDelay = fault == 4 ? pastEveryAttempt : TSimTime(0);
      if (fault == 5) b.Faults.GoneAfterBytes = 5;  // the lone FF and the probe
    });
    QVERIFY(Spirit->OpenPort());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Spirit->CheckCabling(), cabling);
    QVERIFY(clock.restart() < kGivesUpWithin);
    QCOMPARE(Spirit->CheckTower(), tower);
    QVERIFY(clock.restart() < kGivesUpWithin);
    QCOMPARE(Spirit->PBAlive(), alive);
    QVERIFY(clock.restart() < kGivesUpWithin);
    if (!alive) {
      QVERIFY_THROWS_EXCEPTION(TSpiritError, Spirit->Poll(VAR, 0));
      QVERIFY(clock.restart() < kGivesUpWithin);
      QVERIFY(!Spirit->PortDiagnostic().isEmpty());
    }
  }

  // The adapter pulled out mid-use: the command raises with the reason, the port is closed,
  // later calls are quietly not carried out.
  void LostTowerClosesThePort() {
    Connect();
    Brick->Stop();
    QElapsedTimer clock;
    clock.start();
    QVERIFY_THROWS_EXCEPTION(TSpiritError, Spirit->PlaySystemSound(1));
    QVERIFY(clock.elapsed() < kGivesUpWithin);
    QVERIFY(Spirit->PortDiagnostic().contains("lost"));
    QVERIFY(!Spirit->Link().IsOpen());
    QVERIFY(!Spirit->PBAlive());
    QCOMPARE(Spirit->Endoftask(), TTowerSpirit::kNoBlock);
    QVERIFY(Spirit->BeginOfTask(0));
    QCOMPARE(Spirit->Endoftask(), TTowerSpirit::kNotOpen);
  }

  // Pulled out while the window waits for the user: the port closes by itself instead of
  // spinning on read errors until the next call.
  void LostWhileIdleClosesThePort() {
    Connect();
    Brick->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!Spirit->Link().IsOpen(), 1000);
    QVERIFY(Spirit->Link().Diagnostic().contains("lost"));
    QVERIFY(!Spirit->PBAlive());
    QVERIFY(!Spirit->Link().IsOpen());
  }

  // A brick switched off, or a tower gone quiet, mid-send: the first request waits out its attempts,
  // every later one is not sent at all (a command raises, a download ends at once with the link code)
  // until Alive gets through again. Otherwise each remaining record would hold the window in turn.
  void SilenceIsNotAskedAgainUntilAliveAnswers_data() {
    QTest::addColumn<bool>("towerQuiet");
    QTest::newRow("brick silent") << false;
    QTest::newRow("tower quiet") << true;
  }
  void SilenceIsNotAskedAgainUntilAliveAnswers() {
    QFETCH(bool, towerQuiet);
    Connect();
    OnBrick([&](TSimBrick& b) {
      b.Faults.NoTower = towerQuiet;
      b.Faults.DropReplies = towerQuiet ? 0 : -1;
    });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!Spirit->SetFwd("0"));
    QVERIFY(clock.restart() < kGivesUpWithin);
    const size_t outputsHeard = RequestsWith(0x21);
    QVERIFY_THROWS_EXCEPTION(TSpiritError, Spirit->On("0"));
    QVERIFY(Spirit->BeginOfTask(0));
    QVERIFY(Spirit->PlaySystemSound(1));
    QSignalSpy done(Spirit.get(), &TSpirit::OnDownloadDone);
    QCOMPARE(Spirit->Endoftask(), TTowerSpirit::kLinkFailed);
    QCOMPARE(done.count(), 1);
    QCOMPARE(RequestsWith(0x21), outputsHeard);

    OnBrick([](TSimBrick& b) { b.Faults = TSimFaults{}; });
    QVERIFY(Spirit->PBAlive());
    QVERIFY(Spirit->On("0"));
    QCOMPARE(RequestsWith(0x21), outputsHeard + 1);
  }

  void RetransmitRetriesSetTheAttempts() {
    Connect();
    QVERIFY(Spirit->SetRetransmitRetries(0, 0));
    OnBrick([](TSimBrick& b) { b.Faults.DropReplies = 1; });
    QVERIFY(!Spirit->PBAlive());
    QVERIFY(Spirit->SetRetransmitRetries(4, 4));
    OnBrick([](TSimBrick& b) { b.Faults.DropReplies = 4; });
    QVERIFY(Spirit->PBAlive());
  }

  void DatalogUploadInShortReplies() {
    Connect();
    QVERIFY(Spirit->SetDatalog(25));
    for (int i = 0; i < 23; ++i) {
      QVERIFY(Spirit->SetVar(0, CON, int16_t(100 + i)));
      QVERIFY(Spirit->DatalogNext(VAR, 0));
    }
    const QVariantList entries = Spirit->UploadDatalog(0, 30).toList();
    QCOMPARE(entries.size(), 24);  // the size entry and 23 data entries
    QCOMPARE(entries[0].toList()[1].toInt(), 24);
    QCOMPARE(entries[23].toList()[1].toInt(), 122);
    QVERIFY(RequestsWith(0xA4) >= 3);
  }

  // ---- port numbering and the console, without opening anything

  void AdaptersComeFirst() {
    const QStringList names{"ttyS1", "ttyACM0", "ttyS0", "ttyUSB10", "ttyUSB2", "rfcomm0"};
    QCOMPARE(OrderSerialPortNames(names),
             (QStringList{"ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS0", "ttyS1", "rfcomm0"}));
  }

  void ConsoleIsRecognised() {
    QVERIFY(IsConsoleIn("tty0 ttyS0\n", "/dev/ttyS0"));
    QVERIFY(!IsConsoleIn("tty0 ttyS0\n", "/dev/ttyS1"));
    QVERIFY(IsConsoleIn("", "/dev/console"));
    QTemporaryDir dir;
    const QString link = dir.filePath("tower");
    QVERIFY(QFile::link("/dev/ttyS0", link));
    QVERIFY(IsConsoleIn("ttyS0", link));
  }

  // A port that leads to the console fails to open, and says why.
  void ConsolePortIsNeverOpened() {
    TTowerSpirit spirit([](int) { return QStringLiteral("/dev/console"); });
    QVERIFY(!spirit.OpenPort());
    QVERIFY(spirit.PortDiagnostic().contains("console"));
    QVERIFY(!spirit.Link().IsOpen());
  }

  // The group a user must join is the one that owns the device.
  void DeviceGroupIsTheOwner() {
    const struct group* dialout = ::getgrnam("dialout");
    if (!dialout) QSKIP("this machine has no group dialout");
    QTemporaryDir dir;
    const QString device = dir.filePath("ttyUSB0");
    QFile file(device);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    if (::chown(QFile::encodeName(device).constData(), ::getuid(), dialout->gr_gid) != 0)
      QSKIP("cannot give the file to the group dialout");
    QCOMPARE(DeviceGroup(device), QString("dialout"));
  }

  void PermissionAdviceFitsTheCase() {
    const QString device = "/dev/ttyUSB0";
    QVERIFY(PermissionAdviceText(device, "dialout", false).contains("Join the group \"dialout\""));
    QVERIFY(PermissionAdviceText(device, "dialout", false).startsWith(device));
    QVERIFY(!PermissionAdviceText(device, "root", false).contains("group"));
    QVERIFY(PermissionAdviceText(device, "dialout", true).contains("in use by another program"));
  }

  void PortsBeyondFourHaveNoDevice() {
    QCOMPARE(SerialPortDevice(0), QString());
    QCOMPARE(SerialPortDevice(5), QString());
  }
};

QTEST_MAIN(TstTowerSpirit)
#include "tst_tower_spirit.moc"
