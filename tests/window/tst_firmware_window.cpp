// The real window with the tower driver and a simulated brick without firmware on port 2: the
// link test says so in the RCX line's tooltip, a send refuses with that reason, and "Firmware..."
// downloads a synthetic image with its progress window, which can also cancel it.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "features/firmware_actions.h"
#include "sim/pty_brick.h"
#include "sim/synthetic_firmware.h"
#include "tests/support/brick_memory.h"
#include "tests/window/file_test_support.h"
#include "tests/support/window_on_brick.h"
#include "window/firmware_form.h"
#include "window/form_edit_program.h"

using namespace std::chrono_literals;

// Checks the window's firmware handling from both ends: the boxes and labels the user sees, and
// the requests and memory of the simulated brick. init builds a fresh brick and window for each
// test or data row, and cleanup takes them down. A test writes an image, queues the answers in a
// TModalScript and then triggers the action. That call returns only when its dialogs are over, so
// the answers must be queued before it. Afterwards the tests read the boxes, the session state
// and, through OnBrick, the brick itself.
class TstFirmwareWindow : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TFormEditProgram> Window;
  QTemporaryDir Folder;

  // The plain auto return type drops references, so a test gets its own copy of what the function
  // read from the brick.
  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick(std::forward<F>(fn));
  }
  // Counts the requests recorded since Requests was last cleared. Both sides must be in the form
  // PlainOpcode gives, so pass an opcode that it leaves unchanged.
  int RequestsWith(uint8_t plainOpcode) {
    return OnBrick([plainOpcode](TSimBrick& b) {
      return int(std::count_if(b.Requests.begin(), b.Requests.end(),
                               [plainOpcode](const TBytes& r) { return RcxFrame::PlainOpcode(r[0]) == plainOpcode; }));
    });
  }
  // Each call overwrites the same image.srec, a name that the expected messages quote. An empty
  // path means that the write failed.
  QString ImageFile(const std::string& text) {
    const QString path = Folder.filePath("image.srec");
    return PutFile(path, QByteArray::fromStdString(text)) ? path : QString();
  }
  // Records the progress window's line each time it changed while the download ran.
  void WatchProgress(QTimer& watch) {
    Lines.clear();
    // This samples the label on each tick, so a line that is replaced between two ticks is missed.
    // Ticks come only while an event loop runs, which here is the one inside the triggered action.
    connect(&watch, &QTimer::timeout, this, [this] {
      auto* form = Window->findChild<TFormFirmware*>();
      if (!form || !form->isVisible()) return;
      const QString line = form->LabelBlocks->text();
      if (Lines.isEmpty() || Lines.back() != line) Lines << line;
    });
    watch.start(1);
  }
  QStringList Lines;

 private slots:
  void init() {
    Brick = std::make_unique<TPtyBrick>();
    // The firmware must be gone before the window opens, because the link test made at opening is
    // what LinkTestTellsAndSendRefuses reads. Tests that need firmware put it back later.
    OnBrick([](TSimBrick& b) {
      b.Rcx.RemoveFirmware();
      b.ReplyGap = 5ms;  // the brick's own thinking time, so that the progress window is seen between blocks
    });
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
    const QString path = QString::fromStdString(Brick->SlavePath());
    QVERIFY(OpenWindow(Window, TowerOnPort(2, path)));
    // Opening the window already sent requests for its link test. Clearing them lets the tests
    // count from zero.
    OnBrick([](TSimBrick& b) { b.Requests.clear(); });
  }

  void cleanup() {
    // The window goes first, since its session still uses the line that the brick provides.
    Window.reset();
    Brick.reset();
  }

  void LinkTestTellsAndSendRefuses() {
    QVERIFY(Window->CheckBox3->isChecked());  // the RCX answers
    QCOMPARE(Window->LabelPBAlive->text(), QString("RCX-Activated"));
    QVERIFY2(Window->LabelPBAlive->toolTip().contains("it has no firmware"),
             qPrintable(Window->LabelPBAlive->toolTip()));
    QVERIFY(Window->LabelPBAlive->toolTip().contains("Project > Firmware..."));
    QCOMPARE(Window->LabelPBPower->text(), QString());  // the ROM alone reads no battery

    Window->Memo1->setPlainText("BeginOfTask(Main)\nPlaySystemSound(beep_sound)\nEndoftask()\n");
    Window->Check1Click();
    // The program has to pass its check first, so that the refusal below can only come from the
    // missing firmware.
    QVERIFY(Window->CheckBox1->isChecked());
    TModalScript script;
    script.Press(QMessageBox::Ok);
    Window->Download1->trigger();
    QCOMPARE(script.Boxes, QStringList{Window->Session.FirmwareAdvice()});
    QVERIFY(script.Boxes.front().startsWith("The RCX answers, but it has no firmware"));
    QCOMPARE(RequestsWith(0x50) + RequestsWith(0x25), 0);  // no program download was tried
    QVERIFY(!Window->CheckBox2->isChecked());
    QVERIFY(!Window->Session.Busy());
  }

  void FirmwareItemDownloadsWithItsProgressWindow() {
    QTimer watch;
    WatchProgress(watch);
    TModalScript script;
    // The arguments 3 and 28 come back as "firmware 3.28" in the final box, and the size of 450
    // makes the 3 blocks that the progress line counts.
    script.ChooseFile(ImageFile(SRecordsOf(SyntheticFirmware(450, 3, 28)))).Press(QMessageBox::Ok);
    Window->Firmware1->trigger();
    watch.stop();
    QCOMPARE(script.Boxes, QStringList{"Firmware downloaded: the RCX reports ROM 3.1, firmware 3.28."});
    QCOMPARE(script.Titles, QStringList{"Firmware"});
    // Two different lines are enough to show progress; asking for all four would fail whenever the
    // sampling missed one.
    QVERIFY2(Lines.size() >= 2, qPrintable(Lines.join(" | ")));
    const QRegularExpression line("^Block [0-3] of 3 sent, about \\d+:\\d\\d left$");
    for (const QString& seen : Lines) QVERIFY2(line.match(seen).hasMatch(), qPrintable(seen));
    // The first 19 characters end just before the time left, which varies from run to run.
    QCOMPARE(Lines.back().left(19), QString("Block 3 of 3 sent, "));
    QVERIFY(!Window->Session.Busy());
    QVERIFY(Window->Session.RearmPending());  // the watchdog re-arms as after a send
    QVERIFY(OnBrick([](TSimBrick& b) { return b.Rcx.FirmwareInstalled; }));

    // The next link test finds firmware: no advice, the battery shown.
    Window->SpeedButtonInitClick();
    QCOMPARE(Window->LabelPBAlive->toolTip(), QString());
    QCOMPARE(Window->LabelPBPower->text(), QString("9300 mV"));
  }

  void CancelInTheProgressWindow() {
    // Slower replies than init sets leave most of the download still to come when Cancel is
    // clicked.
    OnBrick([](TSimBrick& b) { b.ReplyGap = 100ms; });
    TModalScript script;
    script.ChooseFile(ImageFile(SRecordsOf(SyntheticFirmware(2000))))
        .Then([](QWidget* modal) {
          auto* form = qobject_cast<TFormFirmware*>(modal);
          if (!form) return false;
          form->ButtonCancel->click();
          return true;
        })
        .Press(QMessageBox::Ok);
    Window->Firmware1->trigger();
    QCOMPARE(script.Boxes.size(), 1);
    QVERIFY2(script.Boxes.front().startsWith("Firmware download cancelled after "), qPrintable(script.Boxes.front()));
    QCOMPARE(script.Titles, QStringList{"Error"});  // the warning box
    // The moment of the click is not exact, so the count has an upper bound instead of a fixed
    // value.
    QVERIFY(RequestsWith(0x45) < 10);
    QCOMPARE(RequestsWith(0xA5), 0);
    QVERIFY(!Window->Session.Busy());
  }

  // Against a brick with working firmware, which must keep it.
  void DamagedFileIsRefusedBeforeAnythingIsSent_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("says");
    std::string damaged = SRecordsOf(SyntheticFirmware(100));
    damaged[damaged.find("S1") + 12] ^= 1;
    const std::string whole = SRecordsOf(SyntheticFirmware(450));
    QTest::newRow("a wrong checksum") << QByteArray::fromStdString(damaged)
                                      << "image.srec is not a usable firmware image: line 2 has a wrong checksum. "
                                         "Nothing was sent.";
    QTest::newRow("cut off before its end record")
        << QByteArray::fromStdString(whole.substr(0, whole.rfind("S9")))
        << "image.srec is not a usable firmware image: no end record (S7, S8 or S9), so the file may be cut off. "
           "Nothing was sent.";
  }
  void DamagedFileIsRefusedBeforeAnythingIsSent() {
    QFETCH(QByteArray, text);
    QFETCH(QString, says);
    // This changes the simulated brick directly and sends nothing over the line, so the request
    // count below stays at zero.
    OnBrick([](TSimBrick& b) { GiveFirmwareAndProgram(b.Rcx); });
    const TBrickMemory before = OnBrick([](TSimBrick& b) { return MemoryOf(b.Rcx); });
    TModalScript script;
    script.ChooseFile(ImageFile(text.toStdString())).Press(QMessageBox::Ok);
    Window->Firmware1->trigger();
    QCOMPARE(script.Boxes, QStringList{says});
    // The list must be empty, not merely free of download requests: the file is judged before the
    // brick is asked anything.
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Requests.size(); }), size_t(0));
    QVERIFY(OnBrick([](TSimBrick& b) { return MemoryOf(b.Rcx); }) == before);
    QVERIFY(!Window->Session.Busy());
  }

  // The question's default (Return) keeps the firmware the brick has; Yes replaces it.
  void FirmwareTheBrickHasIsReplacedOnlyWhenTheUserSaysSo() {
    OnBrick([](TSimBrick& b) { GiveFirmwareAndProgram(b.Rcx); });
    const TBrickMemory before = OnBrick([](TSimBrick& b) { return MemoryOf(b.Rcx); });
    QString asked;
    TModalScript script;
    script.ChooseFile(ImageFile(SRecordsOf(SyntheticFirmware(450, 3, 28)))).Then([&asked](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return false;
      asked = box->windowTitle() + ": " + box->text();
      // The key is sent from the box's own event loop, after this function has returned. Return
      // presses whichever button is the default, so the test would notice if the default became
      // Yes.
      QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
      return true;
    });
    Window->Firmware1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(asked, QString("Firmware: The RCX has firmware 3.9. Replace firmware 3.9 with image.srec? The firmware it "
                            "has is deleted first."));
    QCOMPARE(RequestsWith(0x65) + RequestsWith(0x75), 0);
    // The unchanged memory also means that the second run below meets firmware 3.9 again and has
    // to ask once more.
    QVERIFY(OnBrick([](TSimBrick& b) { return MemoryOf(b.Rcx); }) == before);
    QVERIFY(!Window->Session.Busy());

    TModalScript replace;
    replace.ChooseFile(ImageFile(SRecordsOf(SyntheticFirmware(450, 3, 28))))
        .Press(QMessageBox::Yes)
        .Press(QMessageBox::Ok);
    Window->Firmware1->trigger();
    // The question was answered before this box, so only the last one is compared.
    QCOMPARE(replace.Boxes.last(), QString("Firmware downloaded: the RCX reports ROM 3.1, firmware 3.28."));
    QCOMPARE(OnBrick([](TSimBrick& b) { return b.Rcx.FirmwareMinor; }), uint8_t(28));
  }
};

// The generated main runs the private slots as tests. The moc file has to be included after the
// class, because a Q_OBJECT class defined in a .cpp file is visible nowhere else.
QTEST_MAIN(TstFirmwareWindow)
#include "tst_firmware_window.moc"
