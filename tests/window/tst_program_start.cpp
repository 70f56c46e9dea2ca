// The real program started as a user starts it, headless, with the simulated brick's path as
// `--tower` or in KELVARO_TOWER: its start-up link test passes on that device, which the long
// range request that follows only a passed test shows.
#include <QRegularExpression>
#include <QTest>

#include "tests/support/program_process.h"

namespace {

// The transmit-range request with long range (opcode 31, its toggled form 39), as the brick heard it.
const QRegularExpression LongRange("^3[19] 01 ->", QRegularExpression::MultilineOption);

class TProgram {
 public:
  TProgram(const QStringList& arguments, const QProcessEnvironment& environment) {
    Window.setProcessEnvironment(environment);
    Window.Launch(KELVARO_PROGRAM, arguments);
  }
  TTestBoundProcess Window;  // ends with the test, however the test ends
};

}  // namespace

class TstProgramStart : public QObject {
  Q_OBJECT

 private slots:
  void startUpLinkTestPassesOnTheChosenTower_data() {
    QTest::addColumn<bool>("byOption");
    QTest::newRow("--tower") << true;
    QTest::newRow("KELVARO_TOWER") << false;
  }
  void startUpLinkTestPassesOnTheChosenTower() {
    QFETCH(bool, byOption);
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    QProcessEnvironment environment = ProgramEnvironment(folder);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (!byOption) environment.insert("KELVARO_TOWER", sim.LinkPath);
    TProgram program(byOption ? QStringList{"--tower", sim.LinkPath} : QStringList{}, environment);
    QVERIFY(program.Window.waitForStarted(5000));
    QTRY_VERIFY2_WITH_TIMEOUT(sim.Heard().contains(LongRange), qPrintable(sim.Heard()), 10000);
    QCOMPARE(program.Window.state(), QProcess::Running);
  }
};

QTEST_GUILESS_MAIN(TstProgramStart)
#include "tst_program_start.moc"
