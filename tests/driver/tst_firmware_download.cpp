// The firmware download through the tower driver to the simulated brick without firmware on a
// pseudo-terminal: the whole sequence at 2400 baud with a lost block reply on the way, a refused
// image, a cancel, the advice for a brick without firmware, and the command line's firmware command.
// The whole download at 2400 baud runs at the real timing; the rest on the compressed clock, the
// brick's check of the image compressed with it.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <memory>

#include "features/firmware_actions.h"
#include "link/link_session.h"
#include "driver/tower_spirit.h"
#include "sim/pty_brick.h"
#include "sim/synthetic_firmware.h"
#include "tests/support/compressed_timing.h"

class TstFirmwareDownload : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TTowerSpirit> Spirit;
  std::unique_ptr<TLinkSession> Session;  // what the command line runs the firmware command on
  QTemporaryDir Folder;

  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick(std::forward<F>(fn));
  }
  // The simulated brick on port 2, its batteries just out: paced at 2400 baud with the real timing,
  // or unpaced on the compressed clock.
  void StartBrick(bool pacing) {
    Brick = std::make_unique<TPtyBrick>();
    OnBrick([pacing](TSimBrick& b) {
      b.Rcx.RemoveFirmware();
      if (!pacing) b.Rcx.UnlockTime = Compressed(b.Rcx.UnlockTime);
    });
    QVERIFY2(Brick->Start(pacing), Brick->ErrorText().c_str());
    const QString path = QString::fromStdString(Brick->SlavePath());
    Spirit = std::make_unique<TTowerSpirit>([path](int port) { return port == 2 ? path : QString(); }, MakeTowerLine,
                                            pacing ? TDriverTiming{} : CompressedTiming());
    Session = std::make_unique<TLinkSession>(*Spirit);
  }
  void Connect() {
    Spirit->SetComPortNo(2);
    QVERIFY(Spirit->OpenPort());
    QVERIFY(Spirit->CheckCabling());
    QVERIFY(Spirit->PBAlive());
  }
  static TFirmwareImage Image(size_t size, bool withUnlockText = true) {
    return {0x8000, SyntheticFirmware(size, 3, 28, withUnlockText)};
  }
  // The requests the brick heard, as opcodes as sent.
  QStringList Heard() {
    return OnBrick([](TSimBrick& b) {
      QStringList opcodes;
      for (const TBytes& request : b.Requests) opcodes << QString::asprintf("%02X", request[0]);
      return opcodes;
    });
  }
  QString WriteFile(const std::string& text) {
    const QString path = Folder.filePath("image.srec");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
  }

 private slots:
  void cleanup() {
    Session.reset();
    Spirit.reset();
    Brick.reset();
  }

  void WholeDownloadAt2400BaudSurvivesALostBlockReply() {
    StartBrick(true);
    Connect();
    QCOMPARE(MissingFirmwareAdvice(*Spirit).contains("no firmware"), true);
    // The reply to block 2 is lost: the brick has stored it, the host sends the identical frame again.
    OnBrick([](TSimBrick& b) {
      b.Requests.clear();
      b.OnExchange = [&b](const TBytes& request, const TBytes&) {
        if (RcxFrame::PlainOpcode(request[0]) == 0x45 && request[1] == 1) b.Faults.DropReplies = 1;
      };
    });
    std::vector<TFirmwareProgress> steps;
    TFirmwareCallbacks callbacks;
    callbacks.Progress = [&steps](const TFirmwareProgress& p) { steps.push_back(p); };
    const TFirmwareOutcome outcome = Spirit->DownloadFirmware(Image(450), callbacks);

    QVERIFY2(outcome.Ok, qPrintable(outcome.Message));
    QCOMPARE(outcome.Versions->Text(), QString("ROM 3.1, firmware 3.28"));
    QCOMPARE(outcome.Message, QString("Firmware downloaded: the RCX reports ROM 3.1, firmware 3.28."));
    // Alive, versions, delete, start, blocks 1, 2 (twice, identical), 0 alternating 45/4D, unlock, versions.
    QCOMPARE(Heard(), QStringList({"10", "15", "65", "75", "45", "4D", "4D", "45", "A5", "15"}));
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Repeats; }), 1);
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.FirmwareDownloads; }), 1);
    QCOMPARE(int(steps.size()), 4);
    QCOMPARE(steps.back().BlocksSent, 3);
    QCOMPARE(steps.back().Blocks, 3);
    QVERIFY(steps.front().TimeLeft > steps.back().TimeLeft);
    QVERIFY(MissingFirmwareAdvice(*Spirit).isEmpty());
    // The brick behaves as before its batteries were out: a task downloads and is stored.
    OnBrick([](TSimBrick& b) { b.OnExchange = nullptr; });
    QVERIFY(Spirit->BeginOfTask(0));
    QVERIFY(Spirit->PlaySystemSound(1));
    QCOMPARE(Spirit->Endoftask(), int16_t(0));
    QVERIFY(OnBrick([](TSimBrick& b) { return b.Rcx.Task(0, 0).has_value(); }));
  }

  void LinkTestTellsOfMissingFirmwareOnTheRcxLine() {
    StartBrick(false);
    QStringList lines;
    connect(Session.get(), &TLinkSession::LineShown, this,
            [&lines](TLinkLine line, const QString& text, bool passed, const QString& why) {
              if (line >= TLinkLine::PBAlive) lines << QString("%1 %2 %3").arg(text).arg(passed).arg(why.left(40));
            });
    QVERIFY(Session->TestLink().Passed);
    QCOMPARE(lines, QStringList({"RCX-Activated 1 ", "RCX-Activated 1 The RCX answers, but it has no firmware "}));
    QCOMPARE(Session->FirmwareAdvice(), MissingFirmwareAdvice(*Spirit));

    OnBrick([](TSimBrick& b) { b.Rcx.FirmwareInstalled = true; });
    lines.clear();
    QVERIFY(Session->TestLink().Passed);
    QCOMPARE(lines, QStringList({"RCX-Activated 1 ", "9300 mV 1 "}));
    QCOMPARE(Session->FirmwareAdvice(), QString());
  }

  void ProgramDownloadIsRefusedWithoutFirmware() {
    StartBrick(false);
    Connect();
    QVERIFY(Spirit->BeginOfTask(0));
    QVERIFY(Spirit->PlaySystemSound(1));
    QVERIFY(Spirit->Endoftask() < 0);
    QVERIFY(!OnBrick([](TSimBrick& b) { return b.Rcx.Task(0, 0).has_value(); }));
  }

  void AnImageWithoutUnlockTextIsReportedWithWhatToDo() {
    StartBrick(false);
    Connect();
    const TFirmwareOutcome outcome = Spirit->DownloadFirmware(Image(300, false), {});
    QVERIFY(!outcome.Ok);
    QVERIFY2(outcome.Message.contains("did not unlock"), qPrintable(outcome.Message));
    QVERIFY(outcome.Message.contains("download the firmware again"));
    QCOMPARE(Heard().count("A5"), 1);  // the unlock goes once
    QVERIFY(outcome.Versions && !outcome.Versions->HasFirmware());
  }

  void CancelStopsBetweenBlocks() {
    StartBrick(false);
    Connect();
    int asked = 0;
    TFirmwareCallbacks callbacks;
    callbacks.Cancelled = [&asked] { return ++asked == 2; };
    const TFirmwareOutcome outcome = Spirit->DownloadFirmware(Image(650), callbacks);
    QVERIFY(!outcome.Ok);
    QVERIFY(outcome.Cancelled);
    QCOMPARE(outcome.Message, QString("Firmware download cancelled after 1 of 4 blocks: the RCX has no firmware "
                                      "until a download completes."));
    QCOMPARE(Heard().count("45") + Heard().count("4D"), 1);
    QVERIFY(!Heard().contains("A5"));
  }

  void SilentBrickEndsTheDownloadWithAdvice() {
    StartBrick(false);
    Connect();
    OnBrick([](TSimBrick& b) { b.Faults.DropReplies = -1; });
    const TFirmwareOutcome outcome = Spirit->DownloadFirmware(Image(300), {});
    QVERIFY(!outcome.Ok);
    QVERIFY2(outcome.Message.startsWith("The RCX does not answer."), qPrintable(outcome.Message));
    QVERIFY(!Heard().contains("65"));  // the old firmware is never deleted when the brick is not heard
  }

  void FirmwareCommandReportsProgressAndVersions() {
    StartBrick(false);
    QString said;
    QTextStream err(&said);
    const int code = RunFirmwareCommand(*Session, WriteFile(SRecordsOf(SyntheticFirmware(450))), err);
    QCOMPARE(code, kFirmwareDone);
    QVERIFY2(said.contains("Block 1 of 3 sent, about "), qPrintable(said));
    QVERIFY(said.contains("Block 3 of 3 sent"));
    QVERIFY(said.endsWith("Firmware downloaded: the RCX reports ROM 3.1, firmware 3.28.\n"));
    QCOMPARE(Spirit->ComPortNo(), int16_t(2));
    QCOMPARE(Session->FirmwareAdvice(), QString());
  }

  void FirmwareCommandWithoutTowerSaysWhy() {
    TTowerSpirit nowhere([](int) { return QString(); });
    TLinkSession session(nowhere);
    QString said;
    QTextStream err(&said);
    QCOMPARE(RunFirmwareCommand(session, WriteFile(SRecordsOf(SyntheticFirmware(100))), err), kFirmwareNoBrick);
    QVERIFY2(said.startsWith("RCX not online\nPort Com not ready (There is no serial port 1 on this machine."),
             qPrintable(said));
  }

  void FirmwareCommandRefusesADamagedFileBeforeSending() {
    StartBrick(false);
    std::string text = SRecordsOf(SyntheticFirmware(100));
    text[text.find("S1") + 12] ^= 1;
    QString said;
    QTextStream err(&said);
    QCOMPARE(RunFirmwareCommand(*Session, WriteFile(text), err), kFirmwareFileRefused);
    QCOMPARE(said,
             QString("image.srec is not a usable firmware image: line 2 has a wrong checksum. Nothing was sent.\n"));
    QVERIFY(Heard().isEmpty());
    said.clear();
    QCOMPARE(RunFirmwareCommand(*Session, Folder.filePath("missing.srec"), err), kFirmwareFileRefused);
    QVERIFY(said.startsWith("Cannot open file "));
    said.clear();
    QCOMPARE(RunFirmwareCommand(*Session, WriteFile(std::string(2 << 20, '\n')), err), kFirmwareFileRefused);
    QCOMPARE(said, QString("image.srec is too large to be a firmware image for the RCX. Nothing was sent.\n"));
    QVERIFY(Heard().isEmpty());
  }
};

QTEST_GUILESS_MAIN(TstFirmwareDownload)
#include "tst_firmware_download.moc"
