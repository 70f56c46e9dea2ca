// SIGTERM, SIGINT and SIGHUP on the window: the port is closed as File > Exit closes it, and an
// unsaved program is kept where the next Open offers it; the real program then ends with 128 and
// the signal's number instead of being killed by it.
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

#include "document/file_state.h"
#include "document/whole_files.h"
#include "tests/support/program_process.h"
#include "tests/window/file_test_support.h"
#include "tests/window/window_test_support.h"
#include "window/termination_signals.h"

class TestTerminationSignals : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    Dir = std::make_unique<QTemporaryDir>();
    qputenv("HOME", Dir->filePath("home").toLocal8Bit());
    QVERIFY(QDir(Dir->path()).mkdir("home"));
    U = std::make_unique<TWindowUnderTest>();
    QVERIFY(U->Show());
    ExitCode = -1;
    EndOnTerminationSignals(*U->Window, [this](int code) { ExitCode = code; });  // as the program's start does
  }
  void cleanup() {
    U.reset();
    Dir.reset();
  }

  void theUnsavedProgramIsKeptAndThePortClosed_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<bool>("edited");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      QTest::addRow("%s, titled and edited", strsignal(signal)) << signal << true << true;
      QTest::addRow("%s, saved", strsignal(signal)) << signal << true << false;
      QTest::addRow("%s, untitled", strsignal(signal)) << signal << false << true;
    }
  }
  void theUnsavedProgramIsKeptAndThePortClosed() {
    QFETCH(int, signal);
    QFETCH(bool, titled);
    QFETCH(bool, edited);
    const QString program = Dir->filePath("robot.KLX");
    if (titled) {
      QVERIFY(PutFile(program, "On(A)\r\n"));
      TModalScript open;
      open.ChooseFile(program);
      U->Window->Open1->trigger();
      QVERIFY(open.Done());
      U->Window->Document.SetModified(false);
    }
    if (edited) U->Window->Memo1->setPlainText("On(B)");
    U->Spirit->Calls.clear();
    QCOMPARE(::kill(::getpid(), signal), 0);
    QTRY_COMPARE(ExitCode, 128 + signal);
    QVERIFY(U->Spirit->Calls.contains("ClosePort()"));
    const QList<TLeftoverFile> kept = LeftoverFiles(program);
    QCOMPARE(kept.size(), titled && edited ? 1 : 0);
    if (titled) QCOMPARE(FileContents(program), QByteArray("On(A)\r\n"));
    if (!kept.isEmpty()) QCOMPARE(FileContents(kept[0].Path), QByteArray("On(B)"));
    const QStringList home = QDir(Dir->filePath("home")).entryList(QDir::Files);
    QCOMPARE(home.size(), titled ? 0 : 1);
    if (!titled) QCOMPARE(FileContents(Dir->filePath("home/" + home.value(0))), QByteArray("On(B)"));
  }

  // A signal during a call on the brick keeps the program at once, while the call still runs (a
  // firmware download may outlast what a logout waits), and ends the program once the call is over.
  void aSignalDuringACallKeepsTheProgramAtOnce() {
    U->Window->Memo1->setPlainText("On(B)");
    const QDir home(Dir->filePath("home"));
    U->Window->Session.Calls.Run([&] {
      QCOMPARE(::kill(::getpid(), SIGTERM), 0);
      QTRY_COMPARE(home.entryList(QDir::Files).size(), 1);
      QCOMPARE(ExitCode, -1);
    });
    QTRY_COMPARE(ExitCode, 128 + SIGTERM);
    QCOMPARE(home.entryList(QDir::Files).size(), 1);
    QCOMPARE(FileContents(home.filePath(home.entryList(QDir::Files).value(0))), QByteArray("On(B)"));
  }

  void theProgramEndsWithTheSignalsExitCode_data() {
    QTest::addColumn<int>("signal");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) QTest::addRow("%s", strsignal(signal)) << signal;
  }
  void theProgramEndsWithTheSignalsExitCode() {
    QFETCH(int, signal);
    U.reset();
    QTemporaryDir folder;
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    TTestBoundProcess window;
    QVERIFY(StartWindowOnBrick(window, folder, sim));
    QCOMPARE(::kill(pid_t(window.processId()), signal), 0);
    QVERIFY(window.waitForFinished(10000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 128 + signal);
  }

  // A signal while a box of the start is open (the error of a program file that is not there, the
  // offer of a program kept before or of a hidden file) ends the program as one in the main loop
  // does: the box does not swallow it, and nothing kept before is lost by it.
  void aSignalInsideAStartUpBoxEndsTheProgram_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("recoveryWaiting");
    QTest::newRow("error box") << QStringList{"MISSING.KLX"} << false;
    QTest::newRow("offer of a kept program") << QStringList{} << true;
    QTest::newRow("offer of a hidden file") << QStringList{"robot.KLX"} << false;
  }
  void aSignalInsideAStartUpBoxEndsTheProgram() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, recoveryWaiting);
    U.reset();
    QTemporaryDir folder;
    const QString kept = folder.filePath("home/Unsaved program 2027-01-04 17.54.45.KLX");
    QVERIFY(QDir(folder.path()).mkpath("home"));
    if (recoveryWaiting) QVERIFY(PutFile(kept, "On(A)\r\n"));
    QVERIFY(PutFile(folder.filePath("robot.KLX"), "On(A)\r\n"));
    QVERIFY(PutFile(HiddenFilePrefix(folder.filePath("robot.KLX")) + "Ab12Cd", "On(B)\r\n"));
    TRcxSimProcess sim(folder);
    QVERIFY(sim.Ready());
    QProcessEnvironment environment = ProgramEnvironment(folder);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", folder.filePath("home"));
    environment.insert("XDG_STATE_HOME", folder.filePath("state"));
    TTestBoundProcess window;
    window.setProcessEnvironment(environment);
    window.setWorkingDirectory(folder.path());
    // The start-up link test runs inside the box, which opens before the main loop.
    QVERIFY(window.Launch(KELVARO_PROGRAM, QStringList{"--tower", sim.LinkPath} + arguments));
    QVERIFY(QTest::qWaitFor([&sim] { return sim.Heard().contains(" -> "); }, 10000));
    QCOMPARE(::kill(pid_t(window.processId()), SIGTERM), 0);
    QVERIFY(window.waitForFinished(10000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 128 + SIGTERM);
    if (recoveryWaiting) QCOMPARE(FileContents(kept), QByteArray("On(A)\r\n"));
    QCOMPARE(FileContents(folder.filePath("robot.KLX")), QByteArray("On(A)\r\n"));
    QCOMPARE(FileContents(HiddenFilePrefix(folder.filePath("robot.KLX")) + "Ab12Cd"), QByteArray("On(B)\r\n"));
  }

 private:
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<TWindowUnderTest> U;
  int ExitCode = -1;  // what the program would have left its event loop with
};

QTEST_MAIN(TestTerminationSignals)
#include "tst_termination_signals.moc"
