// kelvaro-cli check against the real window's Open and "Chec&k" on the same files: the same
// verdict, the same number of statements, the same error text, and its FILE:LINE:COLUMN names the
// very line and column that the window selects, also when Open puts former comments on top or
// former variable names after the user strings. The window may convert its copy; the command
// line leaves its own as it was.
#include <QCheckBox>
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
    QCOMPARE(cli.Err, location + ": " + check.Boxes[0] + "\n");
    // The user strings, the former variable names among them, are the window's second editor.
    const bool inUserStrings = location.section(':', 0, 0).endsWith('N') || location.section(':', 0, 0).endsWith('V');
    QPlainTextEdit* editor = inUserStrings ? window->Memo2 : window->Memo1;
    const QTextCursor selection = editor->textCursor();
    const QTextBlock line = editor->document()->findBlock(selection.selectionStart());
    const TPlace place = PlaceOf(location);
    QCOMPARE(place.Line, line.text());
    QCOMPARE(place.Column, selection.selectionStart() - line.position() + 1);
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
