// kelvaro-brick's window over a simulated brick on a pseudo-terminal, driven by hand through the
// real kelvaro-cli: the motors, sounds and messages it starts show in the window, and the memory
// it prints is what the brick holds.
#include <QLabel>
#include <QTest>

#include "tests/support/brick_window_on_pty.h"

class TstBrickRemote : public QObject, TBrickWindowOnPty {
  Q_OBJECT

 private slots:
  void init() { StartWindow(); }
  void cleanup() { StopWindow(); }

  void statementsShowOnTheBrick() {
    const TRun run = Cli({"do", "SetPower(Motor_b,CON,5) SetRwd(Motor_b) On(Motor_b) PlayTone(440,50)"});
    QVERIFY2(run.Exit == 0, qPrintable(run.Err));
    QTRY_COMPARE_WITH_TIMEOUT(Window->SoundLabel->text(), QString("Tone: 440 Hz for 0.50 s"), 3000);
    QCOMPARE(Brick->WithBrick([](TSimBrick& b) { return int(b.Rcx.Outputs[1]); }), 0x80 | 0x08 | 5);
    QVERIFY(Cli({"message", "77"}).Exit == 0);
    QTRY_COMPARE_WITH_TIMEOUT(Window->MessageLabel->text(), QString("Last message: 77"), 3000);
  }

  void memoryIsWhatTheBrickHolds() {
    QVERIFY(Cli({"do", "SetDatalog(1)"}).Exit == 0);
    const TRun memory = Cli({"memory"});
    QVERIFY2(memory.Exit == 0, qPrintable(memory.Err));
    const QStringList rows = memory.Out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 9);
    QVERIFY2(rows[6].startsWith("Datalog") && rows[6].contains(QStringLiteral(" %1 bytes").arg(3 * 2)),
             qPrintable(memory.Out));
    const size_t free = Brick->WithBrick([](TSimBrick& b) { return b.Rcx.MemoryLimit - b.Rcx.MemoryUsed(); });
    QVERIFY2(rows[7].contains(QStringLiteral(" %1 bytes").arg(free)), qPrintable(memory.Out));
  }
};

QTEST_MAIN(TstBrickRemote)
#include "tst_brick_remote.moc"
