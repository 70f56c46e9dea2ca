// The examples sent by the real kelvaro-cli to kelvaro-brick and to kelvaro-rcxsim, each behind
// its own path: both give the same variables and the same history of outputs, since both are the
// one simulated brick; and both stop cleanly on SIGTERM, their paths gone.
#include <QTest>

#include "tests/support/program_process.h"
#include "tests/support/served_brick.h"

namespace {

constexpr int kRunMs = 1500;  // the time each example runs before it is looked at
constexpr int kVariablesLooked = 5;

}  // namespace

class TstBrickExamples : public QObject {
  Q_OBJECT

  QTemporaryDir Folder;

  struct TOutcome {
    QStringList Variables;
    QStringList Outputs;
  };

  TOutcome RunOn(const QString& program, const QString& example) {
    TServedBrick brick(program, Folder, QFileInfo(program).fileName());
    TOutcome outcome;
    if (!brick.Ready()) return outcome;
    const QStringList tower{"--tower", brick.LinkPath};
    const TRun send = RunCli(Folder, tower + QStringList{"send", Example(example)});
    if (send.Exit != 0) return outcome;
    QTest::qWait(kRunMs);
    for (int v = 0; v < kVariablesLooked; ++v)
      outcome.Variables << RunCli(Folder, tower + QStringList{"poll", "0-Variable", QString::number(v)}).Out.trimmed();
    outcome.Outputs = brick.Outputs();
    if (!brick.Stop()) outcome.Outputs << "did not stop on SIGTERM";
    return outcome;
  }

 private slots:
  void bothBricksDoTheSame_data() {
    QTest::addColumn<QString>("example");
    for (const char* name : {"touch_stop.klx", "line_follower.klx", "sensor_log.klx", "shared_sub.klx"})
      QTest::newRow(name) << QString(name);
  }
  void bothBricksDoTheSame() {
    QFETCH(QString, example);
    const TOutcome window = RunOn(KELVARO_BRICK, example);
    const TOutcome line = RunOn(KELVARO_RCXSIM, example);
    QCOMPARE(window.Variables.size(), kVariablesLooked);
    QVERIFY(!window.Variables.contains(QString()));  // every poll was answered
    QCOMPARE(window.Variables, line.Variables);
    QCOMPARE(window.Outputs, line.Outputs);
    if (example != "shared_sub.klx" && example != "sensor_log.klx") QVERIFY(!window.Outputs.isEmpty());
  }

  void theProgramsSayHowTheyAreUsed() {
    for (const char* program : {KELVARO_BRICK, KELVARO_RCXSIM}) {
      for (const char* option : {"--help", "--version"}) {
        QProcess run;
        run.start(program, {option});
        QVERIFY(run.waitForFinished(10000));
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(!run.readAllStandardOutput().isEmpty());
      }
    }
  }
};

QTEST_GUILESS_MAIN(TstBrickExamples)
#include "tst_brick_examples.moc"
