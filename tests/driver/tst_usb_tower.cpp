// The USB tower's line against the simulated brick in its USB mode: no echo, one packet per read,
// the tower's loss seen at once, and the reasons an open fails.

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/child_processes.h"
#include "tests/support/tower_and_brick_checks.h"
#include "tower/rcx_frame.h"
#include "driver/tower_spirit.h"
#include "tower/usb_tower_line.h"
#include "tower/usb_towers.h"
#include "sim/usb_brick.h"

using namespace std::chrono_literals;

namespace {

constexpr int16_t VAR = 0, CON = 2;
constexpr qint64 kGivesUpWithin = 2000;  // ms; a loss must end well before this
const TBytes kAlive = {0x10};
const TBytes kBattery = {0x30};

// Reads until a reply to `body` is among the bytes or the time is up.
TBytes ReadReply(TTowerLine& line, const TBytes& body, std::chrono::milliseconds within, int* reads = nullptr) {
  TBytes heard;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < within.count()) {
    if (line.Read(heard, 50ms) == TLineRead::Lost) break;
    if (reads && !heard.empty()) ++*reads;
    if (RcxFrame::ScanReply(heard.data(), heard.size(), body).Found) break;
  }
  return heard;
}

}  // namespace

class TstUsbTower : public QObject {
  Q_OBJECT

 private:
  void MakeSpirit() {
    const QString path = Dir.filePath("tower");
    Spirit = std::make_unique<TTowerSpirit>([path](int port) { return port == 1 ? path : QString(); });
    Spirit->SetComPortNo(1);
  }
  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick(std::forward<F>(fn));
  }

  QTemporaryDir Dir;
  std::unique_ptr<TUsbBrick> Brick;
  std::unique_ptr<TTowerSpirit> Spirit;

 private slots:
  void init() {
    QVERIFY(Dir.isValid());
    Brick = std::make_unique<TUsbBrick>();
    QVERIFY2(Brick->Start(Dir.filePath("tower").toStdString()), Brick->ErrorText().c_str());
  }
  void cleanup() {
    Spirit.reset();
    Brick.reset();
  }

  // The brick's answer comes alone, in one packet: the host's own bytes never come back.
  void RepliesComeAsWholePacketsWithoutEcho() {
    TUsbTowerLine line;
    QVERIFY(!line.Echoes());
    QVERIFY2(line.Open(Dir.filePath("tower")), qPrintable(line.Diagnostic()));
    QVERIFY(UsesUsbLine(Dir.filePath("tower")));
    for (const TBytes& body : {kAlive, kBattery}) {
      QVERIFY(line.Write(RcxFrame::EncodePacket(body)));
      TBytes heard;
      QCOMPARE(line.Read(heard, 1000ms), TLineRead::Data);
      const RcxFrame::TReplyScan scan = RcxFrame::ScanReply(heard.data(), heard.size(), body);
      QVERIFY(scan.Found);
      QCOMPARE(heard.size(), RcxFrame::PacketSize(scan.Body.size()));
      QCOMPARE(heard[3], RcxFrame::ReplyOpcode(body[0]));
    }
    QCOMPARE(Brick->WithBrick([](TSimBrick& b) { return b.Requests.size(); }), size_t(2));
  }

  // Nothing to hear: the read waits its time and says so; the line stays open.
  void SilenceIsATimeout() {
    TUsbTowerLine line;
    QVERIFY(line.Open(Dir.filePath("tower")));
    TBytes heard;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(line.Read(heard, 120ms), TLineRead::Timeout);
    QVERIFY(clock.elapsed() >= 110);
    QVERIFY(heard.empty());
    QVERIFY(line.IsOpen());
  }

  // Stale packets are dropped; the next request's answer is the only thing read.
  void FlushDropsWhatCameBefore() {
    TUsbTowerLine line;
    QVERIFY(line.Open(Dir.filePath("tower")));
    QVERIFY(line.Write(RcxFrame::EncodePacket(kBattery)));
    QTest::qWait(150);
    line.Flush();
    QVERIFY(line.IsOpen());
    QVERIFY(line.Write(RcxFrame::EncodePacket(kAlive)));
    const TBytes heard = ReadReply(line, kAlive, 1000ms);
    QCOMPARE(heard, RcxFrame::EncodePacket({RcxFrame::ReplyOpcode(kAlive[0])}));
  }

  // Pulled out, or dead with a byte: the line is lost and closed at once, and names the device.
  void LossClosesTheLine_data() {
    QTest::addColumn<bool>("unplug");
    QTest::newRow("unplugged") << true;
    QTest::newRow("dies mid-request") << false;
  }
  void LossClosesTheLine() {
    QFETCH(bool, unplug);
    TUsbTowerLine line;
    QVERIFY(line.Open(Dir.filePath("tower")));
    if (unplug) Brick->Unplug();
    else Brick->WithBrick([](TSimBrick& b) { b.Faults.GoneAfterBytes = 3; });
    line.Write(RcxFrame::EncodePacket(kAlive));
    TBytes heard;
    QElapsedTimer clock;
    clock.start();
    TLineRead result = TLineRead::Timeout;
    while (result != TLineRead::Lost && clock.elapsed() < 2000) result = line.Read(heard, 100ms);
    QCOMPARE(result, TLineRead::Lost);
    QVERIFY(!line.IsOpen());
    QVERIFY(line.Diagnostic().contains(Dir.filePath("tower")));
    QCOMPARE(line.Read(heard, 10ms), TLineRead::Lost);
    QVERIFY(!line.Open(Dir.filePath("tower")));
    QVERIFY(line.Diagnostic().contains("no such device"));
  }

  // A host that closed makes room for the next one at once (the link test reopens each time).
  void ReopensRightAfterClose() {
    TUsbTowerLine line;
    for (int round = 0; round < 5; ++round) {
      QVERIFY(line.Open(Dir.filePath("tower")));
      QVERIFY(line.Write(RcxFrame::EncodePacket(kAlive)));
      QVERIFY(RcxFrame::ScanReply(ReadReply(line, kAlive, 1000ms), kAlive).Found);
      line.Close();
    }
  }

  // Our own node is opened by one line at a time (a node of /dev/null's number stands in).
  void NodeIsOpenedExclusively() {
    const QString node = Dir.filePath("node");
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
      QSKIP("this process may not make device nodes");
    TUsbTowerLine first, second;
    QVERIFY2(first.Open(node), qPrintable(first.Diagnostic()));
    QVERIFY(!second.Open(node));
    QCOMPARE(second.Diagnostic(), node + " is in use by another program.");
    first.Close();
    QVERIFY(second.Open(node));
  }

  void OpenFailuresSayWhatToMend_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("says");
    QTest::newRow("permission") << EACCES << "60-kelvaro-usb-tower.rules";
    QTest::newRow("busy") << EBUSY << "is in use by another program";
    QTest::newRow("absent") << ENOENT << "no such device";
    QTest::newRow("unplugged") << ENODEV << "no USB tower is plugged in";
  }
  void OpenFailuresSayWhatToMend() {
    QFETCH(int, error);
    QFETCH(QString, says);
    const QString text = TUsbTowerLine::OpenFailure("/dev/usb/usbtower0", error);
    QVERIFY2(text.startsWith("/dev/usb/usbtower0") && text.contains(says), qPrintable(text));
  }

  // The console is never opened, whatever line is asked to.
  void ConsoleIsNeverOpened() {
    TUsbTowerLine line;
    QVERIFY(!line.Open("/dev/console"));
    QVERIFY(line.Diagnostic().contains("system console"));
  }

  // ---- the tower driver on the USB tower, standing on port 1

  // Present because it opened: no wake-up probe goes out, since nothing would come back to show it.
  void DriverLinkChecks() {
    MakeSpirit();
    QVERIFY2(Spirit->OpenPort(), qPrintable(Spirit->PortDiagnostic()));
    QVERIFY(Spirit->CheckCabling());
    CheckTowerAndBrick(*Spirit, *Brick);
    if (QTest::currentTestFailed()) return;
    // Alive twice (tower check, brick), battery, range: whole packets only, no probe bytes.
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.BytesIn; }), size_t(7 + 7 + 7 + 9));
  }

  void DriverPollsSetsAndDownloads() {
    MakeSpirit();
    QVERIFY(Spirit->OpenPort());
    QVERIFY(Spirit->SetVar(3, CON, 77));
    QVERIFY(Spirit->SetVar(4, CON, 44));
    QCOMPARE(Spirit->Poll(VAR, 3), int16_t(77));
    QCOMPARE(Spirit->Poll(VAR, 4), int16_t(44));
    QSignalSpy done(Spirit.get(), &TSpirit::OnDownloadDone);
    QVERIFY(Spirit->BeginOfTask(2));
    for (int i = 0; i < 12; ++i) QVERIFY(Spirit->PlaySystemSound(1));
    QVERIFY(Spirit->SumVar(5, CON, 9));
    QCOMPARE(Spirit->Endoftask(), int16_t(0));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done[0][0].value<int16_t>(), int16_t(0));
    QVERIFY(Spirit->StartTask(2));
    QTRY_COMPARE_WITH_TIMEOUT(OnBrick([](TSimBrick& b) { return b.Rcx.Variables[5]; }), int16_t(9), 3000);
  }

  // At 2400 baud the request is still on the air when write() returns, and the tower hands the
  // answer over only after its packet gap: a download block and its answer are met all the same,
  // without a second try.
  void DriverMeetsTheWireTimeOfPackets() {
    Brick.reset();
    Brick = std::make_unique<TUsbBrick>();
    QVERIFY2(Brick->Start(Dir.filePath("tower").toStdString(), true), Brick->ErrorText().c_str());
    MakeSpirit();
    QVERIFY(Spirit->OpenPort());
    QVERIFY(Spirit->CheckTower());
    QVERIFY(Spirit->PBAlive());
    QSignalSpy done(Spirit.get(), &TSpirit::OnDownloadDone);
    QVERIFY(Spirit->BeginOfTask(1));
    for (int i = 0; i < 12; ++i) QVERIFY(Spirit->PlaySystemSound(1));
    QCOMPARE(Spirit->Endoftask(), int16_t(0));
    QCOMPARE(done.count(), 1);
    QCOMPARE(Spirit->Link().Counters().Attempts, Spirit->Link().Counters().Requests);
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Repeats; }), 0);
  }

  // The tower pulled out: the next call raises with the reason and closes the line, and the link
  // test's open then says the device is gone.
  void DriverLosesAnUnpluggedTower() {
    MakeSpirit();
    QVERIFY(Spirit->OpenPort());
    QVERIFY(Spirit->PBAlive());
    Brick->Unplug();
    QTest::qWait(20);
    QElapsedTimer clock;
    clock.start();
    QVERIFY_THROWS_EXCEPTION(TSpiritError, Spirit->PlaySystemSound(1));
    QVERIFY(clock.elapsed() < kGivesUpWithin);
    QVERIFY2(Spirit->PortDiagnostic().contains(Dir.filePath("tower")), qPrintable(Spirit->PortDiagnostic()));
    QVERIFY(!Spirit->Link().IsOpen());
    QVERIFY(!Spirit->OpenPort());
    QVERIFY(Spirit->PortDiagnostic().contains("no such device"));
    QVERIFY(!Spirit->CheckCabling());
  }

  // Gone in the middle of a download: the done event says the tower was lost, within bounds.
  void DriverDownloadEndsWhenTheTowerDies() {
    MakeSpirit();
    QVERIFY(Spirit->OpenPort());
    QSignalSpy done(Spirit.get(), &TSpirit::OnDownloadDone);
    QVERIFY(Spirit->BeginOfTask(1));
    for (int i = 0; i < 30; ++i) QVERIFY(Spirit->PlaySystemSound(1));
    OnBrick([](TSimBrick& b) { b.Faults.GoneAfterBytes = 40; });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Spirit->Endoftask(), TTowerSpirit::kNotOpen);
    QVERIFY(clock.elapsed() < kGivesUpWithin);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done[0][0].value<int16_t>(), TTowerSpirit::kNotOpen);
    QVERIFY(!Spirit->Link().IsOpen());
  }

  // kelvaro-rcxsim --usb serves the brick behind a fixed name, which the driver reaches as a tower.
  void SimulatorProgramServesAUsbTower() {
    const QString link = Dir.filePath("rcx-usb");
    TTestBoundProcess simulator;
    QVERIFY(simulator.Launch(KELVARO_RCXSIM, {"--usb", "--link", link}));
    QVERIFY(simulator.waitForReadyRead(5000));
    const QString socket = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    QCOMPARE(QFileInfo(link).symLinkTarget(), socket);
    QVERIFY(UsesUsbLine(link));
    TTowerSpirit spirit([link](int) { return link; });
    QVERIFY2(spirit.OpenPort(), qPrintable(spirit.PortDiagnostic()));
    QVERIFY(spirit.CheckCabling());
    QVERIFY(spirit.CheckTower());
    QVERIFY(spirit.PBAlive());
    QCOMPARE(spirit.BatteryLevel(), int16_t(9300));
    spirit.ClosePort();
    simulator.terminate();
    QVERIFY(simulator.waitForFinished(5000));
    QCOMPARE(simulator.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
    QVERIFY(!QFileInfo::exists(socket));
  }
};

QTEST_GUILESS_MAIN(TstUsbTower)
#include "tst_usb_tower.moc"
