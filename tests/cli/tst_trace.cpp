// kelvaro-cli trace, the real program, against the simulated brick's own server with its
// debugging socket: every example gives its statements in the order its logic dictates, with the
// inputs the test sets; a changed file ends the trace; a brick without the socket is refused
// before anything is sent.
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "features/debug_client.h"
#include "sim/sim_server.h"
#include "tests/support/program_process.h"

namespace {

struct TTraceCase {
  const char* Name;
  const char* File;
  int Sensor;                // the input the test sets, 0-based
  uint16_t Raw;              // its raw value
  QStringList Expected;      // the first lines, "TASK LINE:COLUMN" each
  QStringList Never;         // "LINE:COLUMN" no task may reach
};

const QList<TTraceCase>& Cases() {
  static const QList<TTraceCase> cases = {
      {"touch released: waits for ever", "touch_stop.klx", 0, 1023,
       {"0 4:3", "0 5:3", "0 6:3", "0 7:3", "0 8:3", "0 9:3", "0 10:5", "0 11:3", "0 9:3", "0 10:5", "0 11:3"},
       {"12:3", "13:3"}},
      {"touch pressed: stops at once", "touch_stop.klx", 0, 100,
       {"0 4:3", "0 5:3", "0 6:3", "0 7:3", "0 8:3", "0 9:3", "0 12:3", "0 13:3", "0 14:3", "0 15:1"},
       {"10:5", "11:3"}},
      {"bright ground: turns left", "line_follower.klx", 1, 300,
       {"0 4:3", "0 5:3", "0 6:3", "0 7:3", "0 9:5", "0 10:5", "0 11:7", "0 12:7", "0 13:5", "0 17:3", "0 9:5"},
       {"14:7", "15:7"}},
      {"dark line: turns right", "line_follower.klx", 1, 780,
       {"0 4:3", "0 5:3", "0 6:3", "0 7:3", "0 9:5", "0 10:5", "0 14:7", "0 15:7", "0 17:3", "0 9:5"},
       {"11:7", "12:7"}},
      {"two tasks share a sub", "shared_sub.klx", 0, 1023, {}, {}},
      {"the log after a second", "sensor_log.klx", 1, 500,
       {"0 6:3", "0 7:3", "0 8:3", "0 9:3", "0 10:3", "0 11:1"}, {}},
  };
  return cases;
}

// "TASK LINE:COLUMN" of each trace line, and its time.
QStringList Places(const QString& out, QList<double>* times = nullptr) {
  QStringList places;
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
    const QStringList words = line.split(' ');
    if (words.size() < 4) continue;
    places << words[1] + ' ' + words[2];
    if (times) *times << words[0].toDouble();
  }
  return places;
}

QStringList OfTask(const QStringList& places, const QString& task) {
  QStringList own;
  for (const QString& place : places)
    if (place.startsWith(task + ' ')) own << place;
  return own;
}

class TestTrace : public QObject {
  Q_OBJECT

  // The brick's own server, as kelvaro-rcxsim serves it, at ten times the wall clock's speed.
  struct TBrick {
    QTemporaryDir Folder;
    TSimServer Server{"kelvaro-rcxsim"};
    QString Link;
    explicit TBrick(const std::string& debugSocket = {}) : Link(Folder.filePath("tower")) {
      TSimOptions options;
      options.LinkPath = Link.toStdString();
      options.Speed = 10;
      options.DebugSocket = debugSocket;
      Started = Server.Start(options);
    }
    bool Started = false;
  };

 private slots:
  void ExamplesRunInTheirLogicsOrder_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < Cases().size(); ++i) QTest::newRow(Cases()[i].Name) << i;
  }
  void ExamplesRunInTheirLogicsOrder() {
    QFETCH(int, index);
    const TTraceCase& c = Cases()[index];
    TBrick brick;
    QVERIFY(brick.Started);
    brick.Server.Served().WithBrick([&c](TSimBrick& b) { b.Rcx.SetSensorRaw(c.Sensor, c.Raw); });
    const TRun run = RunCli(brick.Folder, {"--tower", brick.Link, "trace", Example(c.File), "--duration", "2"});
    QCOMPARE(run.Exit, 0);
    const QStringList places = Places(run.Out);
    QVERIFY2(places.size() >= c.Expected.size(), qPrintable(run.Out + run.Err));
    QCOMPARE(places.mid(0, c.Expected.size()), c.Expected);
    for (const QString& never : c.Never)
      for (const QString& place : places) QVERIFY2(!place.endsWith(' ' + never), qPrintable(place));
  }

  // Each task keeps its own order; the sub's statements come in each task's line between the
  // call and the task's end.
  void TwoTasksEachFollowTheirOwnWay() {
    TBrick brick;
    QVERIFY(brick.Started);
    const TRun run =
        RunCli(brick.Folder, {"--tower", brick.Link, "trace", Example("shared_sub.klx"), "--duration", "1"});
    QCOMPARE(run.Exit, 0);
    const QStringList places = Places(run.Out);
    QCOMPARE(OfTask(places, "0"), (QStringList{"0 12:3", "0 13:3", "0 14:3", "0 15:3", "0 16:3", "0 4:3", "0 5:3",
                                               "0 6:1", "0 17:1"}));
    QCOMPARE(OfTask(places, "1"), (QStringList{"1 8:3", "1 9:3", "1 4:3", "1 5:3", "1 6:1", "1 10:1"}));
    QVERIFY(places.indexOf("0 15:3") < places.indexOf("1 8:3"));  // Task_1 starts with StartTask
  }

  void TheWaitTakesItsTime() {
    TBrick brick;
    QVERIFY(brick.Started);
    const TRun run =
        RunCli(brick.Folder, {"--tower", brick.Link, "trace", Example("sensor_log.klx"), "--duration", "1"});
    QList<double> times;
    const QStringList places = Places(run.Out, &times);
    const qsizetype wait = places.indexOf("0 8:3");
    QVERIFY2(wait >= 0 && wait + 1 < places.size(), qPrintable(run.Out));
    QVERIFY(times[wait + 1] - times[wait] >= 1.0);  // Wait(CON,100): a second of the brick's time
    QVERIFY(times[wait + 1] - times[wait] < 1.1);
  }

  void AChangedFileEndsTheTrace() {
    TBrick brick;
    QVERIFY(brick.Started);
    const QString file = brick.Folder.filePath("touch.klx");
    QVERIFY(QFile::copy(Example("touch_stop.klx"), file));
    QProcess trace;
    trace.setProcessEnvironment(ProgramEnvironment(brick.Folder));
    trace.start(KELVARO_CLI, {"--tower", brick.Link, "trace", file, "--duration", "120"});
    QVERIFY(
        QTest::qWaitFor([&] { return trace.bytesAvailable() > 0 || trace.state() == QProcess::NotRunning; }, 30000));
    QFile changed(file);
    QVERIFY(changed.open(QIODevice::Append));
    changed.write("{ changed }\r\n");
    changed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    changed.close();
    QVERIFY(trace.waitForFinished(10000));
    QCOMPARE(trace.exitCode(), 0);
    QVERIFY(QString::fromLocal8Bit(trace.readAllStandardError()).contains("changed since it was sent; the trace ends"));
  }

  void ABrickWithoutTheSocketIsRefusedBeforeTheSend() {
    QTemporaryDir elsewhere;
    TBrick brick(elsewhere.filePath("elsewhere.debug").toStdString());
    QVERIFY(brick.Started);
    const TRun run = RunCli(brick.Folder, {"--tower", brick.Link, "trace", Example("touch_stop.klx")});
    QCOMPARE(run.Exit, 3);
    QVERIFY2(run.Err.contains("no simulated brick's debugging socket at " + brick.Link + ".debug"),
             qPrintable(run.Err));
    QVERIFY(brick.Server.Served().WithBrick([](TSimBrick& b) { return b.Requests.empty(); }));
  }

  // The brick is there but another debugger holds it: the trace says so and what to do, not that
  // there is no simulated brick, and sends nothing.
  void ABrickAlreadyFollowedIsNamedAsSuch() {
    TBrick brick;
    QVERIFY(brick.Started);
    TDebugClient holder;
    std::string error;
    QVERIFY2(holder.Connect((brick.Link + ".debug").toStdString(), error), error.c_str());
    const TRun run = RunCli(brick.Folder, {"--tower", brick.Link, "trace", Example("touch_stop.klx")});
    QCOMPARE(run.Exit, 3);
    QVERIFY2(run.Err.contains("is already followed by another debugger"), qPrintable(run.Err));
    QVERIFY2(!run.Err.contains("no simulated brick"), qPrintable(run.Err));
    QVERIFY(brick.Server.Served().WithBrick([](TSimBrick& b) { return b.Requests.empty(); }));
  }
};

}  // namespace

QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
