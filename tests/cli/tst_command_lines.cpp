// The command-line rules of the four programs, the real binaries: an unknown option named as
// such, "--" ending the options, "--name=value" and "--name value" alike; and the two window
// programs without a display, which say so in one line and exit 1.
#include <QRegularExpression>
#include <QTest>

#include "tests/support/program_process.h"

namespace {

// Runs the built binaries as child processes and judges them by exit code and standard error. Each
// test slot has a _data slot of the same name that fills a table, and Qt Test calls the test once
// per row, so every row gets a temporary folder of its own. A row names its program by a short
// word, which is turned into the path of the binary just before the start; a word not listed here
// falls through to KELVARO_PROGRAM.
QString Program(const QString& name) {
  if (name == "kelvaro-cli") return KELVARO_CLI;
  if (name == "kelvaro-rcxsim") return KELVARO_RCXSIM;
  if (name == "kelvaro-brick") return KELVARO_BRICK;
  return KELVARO_PROGRAM;
}

// The environment of a session without any display.
QProcessEnvironment WithoutDisplay(const QTemporaryDir& folder) {
  QProcessEnvironment environment = ProgramEnvironment(folder);
  // QT_QPA_PLATFORM has to go as well: a value such as offscreen, inherited from the test run,
  // would let Qt open a window with no display at all.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  return environment;
}

}  // namespace

class TstCommandLines : public QObject {
  Q_OBJECT

 private slots:
  void optionTable_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("err");  // a pattern for the first line of standard error
    // The values are streamed in the order of the addColumn calls above; QFETCH reads them back by
    // column name and needs the exact column type, hence the QString conversions.
    auto row = [](const char* name, const char* program, QStringList arguments, int exit, const char* err) {
      QTest::newRow(name) << QString(program) << arguments << exit << QString(err);
    };
    row("cli: an unknown option alone", "kelvaro-cli", {"--bogus"}, 2,
        "^kelvaro-cli: unknown option --bogus \\(see kelvaro-cli --help\\)$");
    row("cli: an unknown letter", "kelvaro-cli", {"send", "-q", "{DIR}/good.klx"}, 2,
        "^kelvaro-cli: unknown option -q \\(see kelvaro-cli send --help\\)$");
    row("cli: a value for a flag", "kelvaro-cli", {"send", "--quiet=yes", "{DIR}/good.klx"}, 2,
        "^kelvaro-cli: option --quiet takes no value \\(see kelvaro-cli send --help\\)$");
    // The name is relative so that it really begins with a dash; with {DIR} in front it would not
    // look like an option.
    row("cli: -- ends the options", "kelvaro-cli", {"check", "--", "-dash.klx"}, 0, "^$");
    // Exit 3 instead of 2 shows that -5 was taken as a value: the command got as far as opening
    // the tower, a path in the folder where nothing was created.
    row("cli: a negative number is a value", "kelvaro-cli", {"--tower={DIR}/none", "setvar", "1", "-5"}, 3,
        "^kelvaro-cli: Port Com not ready");
    // Zero is refused in this spelling and the next with the same message, which shows that both
    // deliver the value to the same check.
    row("cli: --interval=VALUE", "kelvaro-cli", {"watch", "VAR:3", "--interval=0"}, 2,
        "^kelvaro-cli: --interval takes a whole number of ms \\(see kelvaro-cli watch --help\\)$");
    row("cli: --interval VALUE", "kelvaro-cli", {"watch", "--interval", "0", "VAR:3"}, 2,
        "^kelvaro-cli: --interval takes a whole number of ms \\(see kelvaro-cli watch --help\\)$");
    row("cli: --interval without its value", "kelvaro-cli", {"watch", "VAR:3", "--interval"}, 2,
        "^kelvaro-cli: --interval needs a whole number of ms \\(see kelvaro-cli watch --help\\)$");
    row("cli: an option of another command", "kelvaro-cli", {"check", "--csv", "{DIR}/good.klx"}, 2,
        "^kelvaro-cli: unknown option --csv \\(see kelvaro-cli check --help\\)$");
    row("rcxsim: an unknown option", "kelvaro-rcxsim", {"--bogus"}, 2, "^kelvaro-rcxsim: unknown option --bogus$");
    // --version ends the run with exit 0, so the row tests only that the option before it is
    // accepted.
    row("rcxsim: --speed=4", "kelvaro-rcxsim", {"--speed=4", "--version"}, 0, "^$");
    row("rcxsim: --speed 4", "kelvaro-rcxsim", {"--speed", "4", "--version"}, 0, "^$");
    row("rcxsim: a bad speed", "kelvaro-rcxsim", {"--speed=fast"}, 2,
        "^kelvaro-rcxsim: --speed takes a number of at least 1, not 'fast'$");
    row("rcxsim: --link without its value", "kelvaro-rcxsim", {"--link"}, 2, "^kelvaro-rcxsim: --link needs a PATH$");
    row("rcxsim: a word that is no option", "kelvaro-rcxsim", {"fast"}, 2,
        "^kelvaro-rcxsim: takes options only, not fast$");
    row("brick: an unknown option", "kelvaro-brick", {"--bogus"}, 2, "^kelvaro-brick: unknown option --bogus$");
    row("brick: --link=PATH", "kelvaro-brick", {"--link={DIR}/rcx", "--version"}, 0, "^$");
    row("kelvaro: an unknown option", "kelvaro", {"-q"}, 2,
        "^kelvaro: unknown option -q \\(kelvaro --help lists the options\\)$");
    row("kelvaro: --tower=", "kelvaro", {"--tower=/dev/null", "--version"}, 0, "^$");
    // After -- the word -b.klx counts as a file, so it is refused as the second one and not as an
    // unknown option.
    row("kelvaro: two files", "kelvaro", {"a.klx", "--", "-b.klx"}, 2,
        "^kelvaro: one program file at a time, not -b.klx as well");
  }

  void optionTable() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exit);
    QFETCH(QString, err);
    QTemporaryDir folder;
    QFile good(folder.filePath("good.klx")), dash(folder.filePath("-dash.klx"));
    QVERIFY(good.open(QIODevice::WriteOnly) && good.write("SetFwd(Motor_a)\r\n") > 0);
    QVERIFY(dash.open(QIODevice::WriteOnly) && dash.write("On(Motor_a)\r\n") > 0);
    // Closing writes out what QFile still buffers; the child could otherwise read an empty file.
    good.close();
    dash.close();
    // Replaces inside each argument too, so --tower={DIR}/none becomes a path in this row's
    // folder.
    arguments.replaceInStrings("{DIR}", folder.path());
    // The folder is also passed as the last argument, since -dash.klx is given without a path and
    // must be found there.
    const TRun run = RunProgram(Program(program), arguments, ProgramEnvironment(folder), {}, folder.path());
    QCOMPARE(run.Exit, exit);
    // Only the text before the first line break is matched, so a pattern without a closing $ may
    // leave the rest of that line open.
    const QString first = run.Err.section('\n', 0, 0);
    QVERIFY2(QRegularExpression(err).match(first).hasMatch(), qPrintable(run.Err));
  }

  // Without a display the window programs end at once, with a line saying why and how to start
  // them, not with Qt's abort; the rest of their command line was read first.
  void windowProgramsWithoutADisplay_data() {
    QTest::addColumn<QString>("program");
    // Empty means that DISPLAY stays unset, not that it is set to an empty string.
    QTest::addColumn<QString>("display");
    QTest::newRow("kelvaro") << "kelvaro" << "";
    QTest::newRow("kelvaro-brick") << "kelvaro-brick" << "";
    QTest::newRow("kelvaro, a display that is not there") << "kelvaro" << ":97";
  }

  void windowProgramsWithoutADisplay() {
    QFETCH(QString, program);
    QFETCH(QString, display);
    QTemporaryDir folder;
    QProcessEnvironment environment = WithoutDisplay(folder);
    // Inserted after the removal, so the row's display is the only one the program can see.
    if (!display.isEmpty()) environment.insert("DISPLAY", display);
    const TRun run = RunProgram(Program(program), {}, environment);
    QCOMPARE(run.Exit, 1);
    const QString why = display.isEmpty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                                          : "the display " + display + " does not answer";
    // The whole of standard error is compared, final line break included, so an extra line from Qt
    // would fail the row.
    QCOMPARE(run.Err, program + ": cannot show its window: " + why +
                          "; run it on a desktop, or without one under Xvfb: xvfb-run -a " + program + "\n");
  }
};

// The guiless main creates a QCoreApplication, so the test itself runs on a machine without a
// display.
QTEST_GUILESS_MAIN(TstCommandLines)
#include "tst_command_lines.moc"
