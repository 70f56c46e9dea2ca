// kelvaro-cli check against the real window's Open and "Chec&k" on the same files: the same
// verdict, the same number of statements, the same error text, and its FILE:LINE:COLUMN names the
// very line and column that the window selects, also when Open puts former comments on top or
// former variable names after the user strings. The window may convert its copy; the command
// line leaves its own as it was.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include "document/document_files.h"
#include "tests/support/program_process.h"
#include "tests/window/file_test_support.h"
#include "tests/window/window_test_support.h"

namespace {

using TFiles = QMap<QString, QByteArray>;  // file name in the folder: its bytes

void PutFiles(const QTemporaryDir& folder, const TFiles& files) {
  for (auto it = files.begin(); it != files.end(); ++it) WriteFile(folder, it.key(), it.value());
}

// The line of a file that FILE:LINE names, and the column.
struct TPlace {
  QString Line;
  int Column = 0;
};

TPlace PlaceOf(const QString& location) {
  const QStringList parts = location.split(':');
  QFile file(parts.value(0));
  if (parts.size() != 3 || !file.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = LinesOfFileBytes(file.readAll());
  return {lines.value(parts[1].toInt() - 1), parts[2].toInt()};
}

// The position of the faulty text's first character in an editor: the selection's first character
// that is neither a blank nor a line break, else the selection's start.
int FaultyStart(const QPlainTextEdit* editor) {
  const QTextCursor selection = editor->textCursor();
  const QString text = editor->document()->toPlainText();
  for (int at = selection.selectionStart(); at < selection.selectionEnd(); ++at)
    if (text[at] != u' ' && text[at] != u'\n') return at;
  return selection.selectionStart();
}

// Opens the folder's p.klx in a window as the user does and checks it, pressing OK in the box.
struct TCheckedInWindow {
  TWindowUnderTest Window;
  QStringList Boxes;
  bool Opened = false;
  explicit TCheckedInWindow(const QTemporaryDir& folder) {
    if (!Window.Show()) return;
    TModalScript open;
    open.ChooseFile(folder.filePath("p.klx"));
    Window->Open1->trigger();
    if (!open.Done()) return;
    TModalScript check;
    check.Press(QMessageBox::Ok);
    Window->Check1->trigger();
    Boxes = check.Boxes;
    Opened = true;
  }
};

}  // namespace

class TstCheckAsWindow : public QObject {
  Q_OBJECT

 private slots:
  void sameOutcomeAsOpenAndCheck_data() {
    QTest::addColumn<TFiles>("files");
    QTest::newRow("passes") << TFiles{{"p.klx", "SetFwd(Motor_a)\r\nSetPower(Motor_a,CON,Fast)\r\n"},
                                      {"p.klN", "#define(Fast,7)\r\n"}};
    QTest::newRow("error in the program") << TFiles{{"p.klx", "SetFwd(Motor_a)\r\n\r\n  On(Motor_a) Off(Motor_q)\r\n"}};
    QTest::newRow("error in the user strings")
        << TFiles{{"p.klx", "On(Motor_a)\r\n"}, {"p.klN", "#define(Fast,7)\r\n#define(Fast,8)\r\n"}};
    QTest::newRow("former comments on top") << TFiles{{"p.klx", "On(Motor_a)\r\nWait(CON,x)\r\n"},
                                                      {"p.klC", "first\r\nsecond\r\n"}};
    QTest::newRow("former variable names after the user strings")
        << TFiles{{"p.klx", "SetVar(speed,CON,1)\r\nSetVar(slow,CON,1)\r\n"}, {"p.klN", "#define(Fast,7)\r\n"},
                  {"p.klV", "speed\r\n"}};
    // Programs of this version saved under a companion's name are neither comments nor names.
    QTest::newRow("a program named like the variable-name companion")
        << TFiles{{"p.klx", "On(Motor_a)\r\n"}, {"p.klV", "On(Motor_a)\r\nOff(Motor_a)\r\n"}};
    QTest::newRow("a program named like the comment companion")
        << TFiles{{"p.klx", "On(Motor_a)\r\nWait(CON,x)\r\n"}, {"p.klC", "{ a program }\r\nOff(Motor_a)\r\n"}};
  }
  void sameOutcomeAsOpenAndCheck() {
    QFETCH(TFiles, files);
    QTemporaryDir cliFolder;
    QTemporaryDir windowFolder;
    PutFiles(cliFolder, files);
    PutFiles(windowFolder, files);
    const TRun cli = RunCli(cliFolder, {"check", cliFolder.filePath("p.klx")});
    for (auto it = files.begin(); it != files.end(); ++it)
      QCOMPARE(FileContents(cliFolder.filePath(it.key())), it.value());

    TWindowUnderTest window;
    QVERIFY(window.Show());
    {
      TModalScript open;
      open.ChooseFile(windowFolder.filePath("p.klx"));
      window->Open1->trigger();
      QVERIFY(open.Done());
    }
    TModalScript check;
    check.Press(QMessageBox::Ok);
    window->Check1->trigger();

    if (window->CheckBox1->isChecked()) {
      QCOMPARE(cli.Exit, 0);
      const int count = window->Checker.Program.CommandCount;
      QCOMPARE(cli.Out, QString("%1: %2 %3 checked\n")
                            .arg(cliFolder.filePath("p.klx"))
                            .arg(count)
                            .arg(count == 1 ? "statement" : "statements"));
      return;
    }
    QCOMPARE(cli.Exit, 1);
    QCOMPARE(check.Boxes.size(), 1);
    const QString location = cli.Err.section(": ", 0, 0);
    // The second line is the strip's explanation, at the same place.
    QVERIFY(window->LabelSendProgress->isVisible());
    QCOMPARE(cli.Err, location + ": " + check.Boxes[0] + "\n" + location + ": note: " +
                          window->LabelSendProgress->text() + "\n");
    // The user strings, the former variable names among them, are the window's second editor.
    const bool inUserStrings = location.section(':', 0, 0).endsWith('N') || location.section(':', 0, 0).endsWith('V');
    QPlainTextEdit* editor = inUserStrings ? window->Memo2 : window->Memo1;
    const int faulty = FaultyStart(editor);
    const QTextBlock line = editor->document()->findBlock(faulty);
    const TPlace place = PlaceOf(location);
    QCOMPARE(place.Line, line.text());
    QCOMPARE(place.Column, faulty - line.position() + 1);
  }

  // Faulty programs against the explanation line and its column: the window's strip holds the line
  // after OK, and kelvaro-cli check prints it as a note at the faulty text's first character.
  void explanationInTheStripAndTheNote_data() {
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QString>("place");  // LINE:COLUMN
    QTest::addColumn<QString>("explanation");
    QTest::newRow("out of range") << QByteArray("SetPower(Motor_a,CON,9)\r\n") << "1:22"
                                  << "SetPower: the power, with source CON, takes 0 to 7; 9 is outside";
    QTest::newRow("indented") << QByteArray("BeginOfTask(Main)\r\n  SetPwr(Motor_a,CON,3)\r\nEndoftask()\r\n") << "2:3"
                              << "SetPwr: no such command; SetPower?";
    QTest::newRow("a tab before a statement") << QByteArray("On(Motor_a)\r\n\tOff(Motor_a)\r\n") << "2:1"
        << "a tab is not a blank in RCX Code: <tab>Off is read as the command's name; indent with blanks";
    QTest::newRow("a blank after the last statement") << QByteArray("On(Motor_a) \r\n") << "1:12"
        << "a blank after the last statement begins a statement that never ends: remove the blanks after the last )";
    QTest::newRow("a comment never closed") << QByteArray("On(Motor_a)\r\n{ stop\r\n") << "2:1"
                                            << "a comment opened with { is never closed: end it with }";
    QTest::newRow("a name of another list") << QByteArray("Off(timer_1)\r\n") << "1:5"
                                            << "Off: the outputs take a name of Motors or Outputs (values 0..14); "
                                               "timer_1 is a name of Timers (0), not one of these";
    QTest::newRow("a block left open") << QByteArray("BeginOfTask(Main)\r\n   If(VAR,0,GT,CON,1)\r\nEndoftask()\r\n")
                                       << "2:4" << "If is never closed: add Endif()";
  }
  void explanationInTheStripAndTheNote() {
    QFETCH(QByteArray, program);
    QFETCH(QString, place);
    QFETCH(QString, explanation);
    QTemporaryDir folder;
    WriteFile(folder, "p.klx", program);
    const TRun cli = RunCli(folder, {"check", folder.filePath("p.klx")});
    const QString location = folder.filePath("p.klx") + ":" + place;
    QCOMPARE(cli.Err.section('\n', 1), location + ": note: " + explanation + "\n");
    QVERIFY2(cli.Err.startsWith(location + ": Error "), qPrintable(cli.Err));

    TCheckedInWindow checked(folder);
    QVERIFY(checked.Opened);
    QCOMPARE(checked.Boxes.size(), 1);
    QLabel* strip = checked.Window->LabelSendProgress;
    QVERIFY(strip->isVisible());
    QCOMPARE(strip->text(), explanation);
    // The strip keeps it until the next edit.
    QTest::qWait(0);
    QVERIFY(strip->isVisible());
    checked.Window->Memo1->moveCursor(QTextCursor::End);
    checked.Window->Memo1->insertPlainText(" ");
    QVERIFY(!strip->isVisible());
  }

  // A user-string file that cannot even be looked at (here a link that leads to itself) is there
  // for Open, which says it cannot be read; the command line says the same instead of checking
  // the program as if it had no user strings.
  void aCompanionThatCannotBeLookedAtIsNoMissingOne() {
    QTemporaryDir folder;
    WriteFile(folder, "p.klx", "SetPower(Motor_a,CON,Fast)\r\n");
    QVERIFY(QFile::link(folder.filePath("p.klN"), folder.filePath("p.klN")));
    const TRun cli = RunCli(folder, {"check", folder.filePath("p.klx")});
    TWindowUnderTest window;
    QVERIFY(window.Show());
    TModalScript open;
    open.ChooseFile(folder.filePath("p.klx")).Press(QMessageBox::Ok);
    window->Open1->trigger();
    QVERIFY(open.Done());
    const QString unread = "Cannot open file " + folder.filePath("p.klN");
    QCOMPARE(open.Boxes.value(0).section('\n', 0, 0), unread);
    QCOMPARE(cli.Exit, 2);
    QVERIFY2(cli.Err.startsWith("kelvaro-cli: " + unread), qPrintable(cli.Err));
  }

  // A program made on Windows keeps its user strings under a name in another letter case; Open and
  // check both take that file, and the program that uses them passes.
  void aUserStringFileInAnotherLetterCaseIsTheProgramsOwn() {
    QTemporaryDir folder;
    WriteFile(folder, "p.klx", "SetPower(Motor_a,CON,Fast)\r\n");
    WriteFile(folder, "p.KLN", "#define(Fast,7)\r\n");
    const TRun cli = RunCli(folder, {"check", folder.filePath("p.klx")});
    QCOMPARE(cli.Err, QString());
    QCOMPARE(cli.Exit, 0);
    TWindowUnderTest window;
    QVERIFY(window.Show());
    TModalScript open;
    open.ChooseFile(folder.filePath("p.klx"));
    window->Open1->trigger();
    QVERIFY(open.Done());
    QCOMPARE(window->EditorText(window->Memo2), QString("#define(Fast,7)\n"));
    window->Memo2->setPlainText("#define(Fast,6)");
    window->Save1->trigger();
    QCOMPARE(FileContents(folder.filePath("p.KLN")), QByteArray("#define(Fast,6)"));
    QVERIFY(!QFile::exists(folder.filePath("p.klN")));
  }
};

QTEST_MAIN(TstCheckAsWindow)
#include "tst_check_as_window.moc"
