// The real kelvaro-cli's firmware command against the simulated brick on a pseudo-terminal, with
// the brick's memory read before and after: a file cut off without its end record is refused
// before anything is sent, firmware the brick has is replaced only with --replace, and a brick
// that goes silent in the middle of the image ends the command with "no brick answered".
#include <QTest>

#include "sim/pty_brick.h"
#include "sim/synthetic_firmware.h"
#include "tests/support/brick_memory.h"
#include "tests/support/program_process.h"

namespace {

constexpr uint8_t kDeleteFirmware = 0x65, kTransferData = 0x45;

// The image the tests download: firmware 3.28 in three blocks.
std::string Image() { return SRecordsOf(SyntheticFirmware(450, 3, 28)); }

// The same cut off at the line break before its end record.
std::string CutImage() {
  const std::string whole = Image();
  return whole.substr(0, whole.rfind("S9"));
}

}  // namespace

class TstFirmwareRefusals : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TPtyBrick> Brick;
  QTemporaryDir Folder;

  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick(std::forward<F>(fn));
  }
  int Heard(uint8_t plainOpcode) {
    return OnBrick([plainOpcode](TSimBrick& b) {
      return int(std::count_if(b.Requests.begin(), b.Requests.end(),
                               [plainOpcode](const TBytes& r) { return RcxFrame::PlainOpcode(r[0]) == plainOpcode; }));
    });
  }
  TRun Firmware(const std::string& image, const QStringList& options = {}) {
    const QString path = WriteFile(Folder, "image.srec", QByteArray::fromStdString(image));
    return RunCli(Folder,
                  QStringList{"--tower", QString::fromStdString(Brick->SlavePath()), "firmware", path} + options);
  }

 private slots:
  // A brick with firmware 3.9, a task stored and a variable set.
  void init() {
    Brick = std::make_unique<TPtyBrick>();
    OnBrick([](TSimBrick& b) { GiveFirmwareAndProgram(b.Rcx); });
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
    QVERIFY(OnBrick([](TSimBrick& b) { return b.Rcx.Task(0, 0).has_value(); }));
  }

  void cleanup() { Brick.reset(); }

  void ACutOffImageIsRefusedBeforeAnythingIsSent() {
    const TBrickMemory before = OnBrick([](TSimBrick& b) { return MemoryOf(b.Rcx); });
    const TRun run = Firmware(CutImage());
    QCOMPARE(run.Exit, 2);
    QCOMPARE(
        run.Err,
        QString("kelvaro-cli: image.srec is not a usable firmware image: no end record (S7, S8 or S9), so the file "
                "may be cut off. Nothing was sent.\n"));
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Requests.size(); }), size_t(0));
    QVERIFY(OnBrick([](TSimBrick& b) { return MemoryOf(b.Rcx); }) == before);
  }

  void FirmwareTheBrickHasIsKeptWithoutReplace() {
    const TBrickMemory before = OnBrick([](TSimBrick& b) { return MemoryOf(b.Rcx); });
    const TRun run = Firmware(Image());
    QCOMPARE(run.Exit, 2);
    QVERIFY2(run.Err.endsWith("The RCX has firmware 3.9. Nothing was sent: give --replace to delete it and download "
                              "image.srec in its place.\n"),
             qPrintable(run.Err));
    QCOMPARE(Heard(kDeleteFirmware), 0);
    QVERIFY(OnBrick([](TSimBrick& b) { return MemoryOf(b.Rcx); }) == before);

    const TRun replaced = Firmware(Image(), {"--replace"});
    QCOMPARE(replaced.Exit, 0);
    QVERIFY2(replaced.Err.endsWith("Firmware downloaded: the RCX reports ROM 3.1, firmware 3.28.\n"),
             qPrintable(replaced.Err));
    const TBrickMemory after = OnBrick([](TSimBrick& b) { return MemoryOf(b.Rcx); });
    QCOMPARE(std::pair(after.Major, after.Minor), std::pair(3, 28));
    QVERIFY(!after.Task(0));  // the old firmware went with its programs
  }

  // The brick answers block 1 and then nothing more: the command says no brick answered.
  void ABrickSilentInTheMiddleOfTheImageIsNoBrick() {
    OnBrick([](TSimBrick& b) {
      b.Rcx.RemoveFirmware();
      b.OnExchange = [&b](const TBytes& request, const TBytes&) {
        if (RcxFrame::PlainOpcode(request[0]) == kTransferData && request[1] == 1) b.Faults.DropReplies = -1;
      };
    });
    const TRun run = Firmware(Image());
    QCOMPARE(run.Exit, 3);
    QVERIFY2(run.Err.contains("Block 2 of 3 got no answer from the RCX"), qPrintable(run.Err));
  }
};

QTEST_GUILESS_MAIN(TstFirmwareRefusals)
#include "tst_firmware_refusals.moc"
