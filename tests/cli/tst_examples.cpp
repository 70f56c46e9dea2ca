// The programs of examples/: each passes the check of the real kelvaro-cli, is sent by it to the
// simulated brick, and then does on the brick what its comment says, its sensors moved by the test.
#include <QTest>
#include <functional>

#include "sim/pty_brick.h"
#include "tests/support/program_process.h"

namespace {

constexpr uint8_t kOn = 0x80;

}  // namespace

class TstExamples : public QObject {
  Q_OBJECT

  QTemporaryDir Folder;
  std::unique_ptr<TPtyBrick> Brick;

  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick([&](TSimBrick& b) { return fn(b.Rcx); });
  }
  bool On(int output) {
    return OnBrick([output](TSimRcx& rcx) { return (rcx.Outputs[output] & kOn) != 0; });
  }
  int16_t Variable(int number) {
    return OnBrick([number](TSimRcx& rcx) { return rcx.Variables[number]; });
  }
  void Sensor(int sensor, int16_t value) {
    OnBrick([sensor, value](TSimRcx& rcx) {
      rcx.Sensors[sensor].Script = [value](TSimTime) { return value; };
      return 0;
    });
  }
  TRun Cli(const QStringList& arguments) {
    return RunCli(Folder, QStringList{"--tower", QString::fromStdString(Brick->SlavePath())} + arguments);
  }
  void Send(const char* name) {
    const TRun check = RunCli(Folder, {"check", Example(name)});
    QVERIFY2(check.Exit == 0, qPrintable(check.Err));
    const TRun send = Cli({"send", Example(name)});
    QVERIFY2(send.Exit == 0, qPrintable(send.Err));
  }

 private slots:
  void init() {
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
  }
  void cleanup() { Brick.reset(); }

  void touchStopDrivesUntilTheSensorIsPressed() {
    Send("touch_stop.klx");
    QTRY_COMPARE_WITH_TIMEOUT(Variable(0), int16_t(1), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(On(0) && On(2) && !On(1), 3000);  // the task sets its variable before it starts the motors
    QTest::qWait(200);
    QCOMPARE(Variable(0), int16_t(1));  // still driving
    Sensor(0, 1);
    QTRY_COMPARE_WITH_TIMEOUT(Variable(0), int16_t(2), 3000);
    QVERIFY(!On(0) && !On(2));
  }

  void lineFollowerTurnsByTheLightSensor() {
    Sensor(1, 80);
    Send("line_follower.klx");
    QTRY_COMPARE_WITH_TIMEOUT(Variable(1), int16_t(80), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!On(0) && On(2), 3000);  // bright ground: turn left
    Sensor(1, 20);
    QTRY_COMPARE_WITH_TIMEOUT(Variable(1), int16_t(20), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(On(0) && !On(2), 3000);  // the dark line: turn right
  }

  void sensorLogHoldsTheReading() {
    Sensor(1, 57);
    Send("sensor_log.klx");
    QTRY_COMPARE_WITH_TIMEOUT(OnBrick([](TSimRcx& rcx) { return rcx.Datalog().size(); }), size_t(1), 5000);
    const TRun datalog = Cli({"datalog"});
    QCOMPARE(datalog.Exit, 0);
    const QStringList entry = datalog.Out.trimmed().split(' ');
    QCOMPARE(entry.size(), 2);
    QCOMPARE(entry[1], QString("57"));
  }

  void sharedSubCountsEveryCall() {
    Send("shared_sub.klx");
    QTRY_COMPARE_WITH_TIMEOUT(Variable(2), int16_t(2), 3000);
    QCOMPARE(Variable(3), int16_t(1));
    QCOMPARE(Variable(4), int16_t(1));
    const TRun poll = Cli({"poll", "0-Variable", "2"});
    QCOMPARE(poll.Out, QString("2\n"));
  }
};

QTEST_GUILESS_MAIN(TstExamples)
#include "tst_examples.moc"
