// What the real window asks and says about a program's files as others left them on disk: a
// write past a file-size limit, a hidden file left by a cut-off save, a file changed since it was
// opened, and a program or user-string file with other names.
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "document/whole_files.h"
#include "tests/window/file_window.h"

namespace {

QString FirstLine(const QString& message) { return message.section(u'\n', 0, 0); }

QString OtherNameSaid(const QString& path) {
  return path + " has 1 other name (hard links to the same file).\nSave gave the new text to this name only; the "
                "other name still holds the previous text.";
}

bool HardLink(const QString& from, const QString& to) {
  return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

class TestFileQuestions : public QObject, public TFileWindow {
  Q_OBJECT

 private:
  // robot.KLX opened, memo given the two texts in turn with a Save after each; the boxes said.
  QStringList SaveTwice(QPlainTextEdit* memo, const QString& first, const QString& second) {
    Open("robot.KLX");
    TModalScript script;
    script.Press(QMessageBox::Ok);
    for (const QString& text : {first, second}) {
      memo->setPlainText(text);
      W->Save1->trigger();
    }
    if (!script.Done()) QTest::qFail("a box was left unanswered", __FILE__, __LINE__);
    return script.Boxes;
  }

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

  // A file-size limit set as a shell's ulimit sets it, with the signal's default: the program's
  // start makes the write fail instead, and the window says so and keeps the text.
  void aSaveBeyondAFileSizeLimitIsReported() {
    SaveAs("robot.KLX", "On(A)", "");
    W->Memo1->setPlainText(QString("Off(A)\n").repeated(20000));
    std::signal(SIGXFSZ, SIG_DFL);
    IgnoreFileSizeSignal();  // as the program's start does
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    TModalScript script;
    script.Press(QMessageBox::Ok);
    W->Save1->trigger();
    setrlimit(RLIMIT_FSIZE, &previous);
    QVERIFY(script.Done());
    QCOMPARE(FirstLine(script.Boxes.value(0)), "Cannot create file " + Path("robot.KLX"));
    QVERIFY2(script.Boxes.value(0).contains("larger than this system lets it grow"), qPrintable(script.Boxes.value(0)));
    QCOMPARE(FileContents(Path("robot.KLX")), QByteArray("On(A)"));
    QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"robot.KLN", "robot.KLX"}));
    QVERIFY(W->Document.Modified());
  }

  // A hidden file a cut-off save left is said at Open; Open shows its text, Delete deletes it,
  // Keep leaves it; nothing goes unasked.
  void aHiddenFileLeftByACutOffSaveIsOffered_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("kept");
    QTest::newRow("open") << int(QMessageBox::Open) << "On(B)\n" << true;
    QTest::newRow("delete") << int(QMessageBox::Discard) << "On(A)\n" << false;
    QTest::newRow("keep") << int(QMessageBox::Ignore) << "On(A)\n" << true;
  }
  void aHiddenFileLeftByACutOffSaveIsOffered() {
    QFETCH(int, answer);
    QFETCH(QString, source);
    QFETCH(bool, kept);
    QVERIFY(PutFile(Path("robot.KLX"), "On(A)\r\n"));
    const QString hidden = HiddenFilePrefix(Path("robot.KLX")) + "Ab12Cd";
    QVERIFY(PutFile(hidden, "On(B)\r\n"));
    TModalScript script;
    script.ChooseFile(Path("robot.KLX")).Press(QMessageBox::StandardButton(answer));
    W->Open1->trigger();
    QVERIFY2(script.Done(), qPrintable(script.Boxes.join(" | ")));
    QVERIFY(script.Boxes.value(0).startsWith("The hidden file " + hidden + " beside " + Path("robot.KLX")));
    QCOMPARE(W->EditorText(W->Memo1), source);
    QCOMPARE(QFile::exists(hidden), kept);
    QCOMPARE(FileContents(Path("robot.KLX")), QByteArray("On(A)\r\n"));
  }

  // A file another program changed since Open: Save asks, and each answer does what it says.
  void aFileChangedOnDiskIsNotOverwrittenUnasked_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("modified");
    QTest::newRow("overwrite") << int(QMessageBox::Save) << QByteArray("On(C)") << "On(C)" << false;
    QTest::newRow("reload") << int(QMessageBox::Reset) << QByteArray("On(B)\r\n") << "On(B)\n" << true;  // as any Open
    QTest::newRow("save as") << int(QMessageBox::SaveAll) << QByteArray("On(B)\r\n") << "On(C)" << false;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QByteArray("On(B)\r\n") << "On(C)" << true;
  }
  void aFileChangedOnDiskIsNotOverwrittenUnasked() {
    QFETCH(int, answer);
    QFETCH(QByteArray, onDisk);
    QFETCH(QString, editor);
    QFETCH(bool, modified);
    QVERIFY(PutFile(Path("robot.KLX"), "On(A)\r\n"));
    Open("robot.KLX");
    QVERIFY(PutFile(Path("robot.KLX"), "On(B)\r\n"));  // another program
    W->Memo1->setPlainText("On(C)");
    TModalScript script;
    script.Press(QMessageBox::StandardButton(answer));
    if (answer == QMessageBox::SaveAll) script.ChooseFile(Path("other.KLX"));
    W->Save1->trigger();
    QVERIFY2(script.Done(), qPrintable(script.Boxes.join(" | ")));
    QVERIFY2(script.Boxes.value(0).startsWith(Path("robot.KLX") + " has been changed on disk"),
             qPrintable(script.Boxes.value(0)));
    QCOMPARE(FileContents(Path("robot.KLX")), onDisk);
    QCOMPARE(W->EditorText(W->Memo1), editor);
    QCOMPARE(W->Document.Modified(), modified);
    if (answer == QMessageBox::SaveAll) QCOMPARE(FileContents(Path("other.KLX")), QByteArray("On(C)"));
  }

  // The other names of a hard-linked program are said at the first Save of the document only.
  void otherNamesOfTheFileAreSaidOnce() {
    QVERIFY(PutFile(Path("robot.KLX"), "On(A)\r\n"));
    QVERIFY(QFile::link(Path("robot.KLX"), Path("symbolic.KLX")));  // a symbolic link is no other name
    QVERIFY(HardLink(Path("robot.KLX"), Path("hard.KLX")));
    const QStringList boxes = SaveTwice(W->Memo1, "On(B)", "On(C)");
    if (QTest::currentTestFailed()) return;
    QCOMPARE(boxes, QStringList{OtherNameSaid(Path("robot.KLX"))});
    QCOMPARE(FileContents(Path("hard.KLX")), QByteArray("On(A)\r\n"));
    QCOMPARE(FileContents(Path("symbolic.KLX")), QByteArray("On(C)"));
  }

  // The user-string file's other names are said as the program file's are, once.
  void otherNamesOfTheUserStringFileAreSaidOnce() {
    QVERIFY(PutFile(Path("robot.KLX"), "On(A)\r\n"));
    QVERIFY(PutFile(Path("robot.KLN"), "#define(A,1)\r\n"));
    QVERIFY(HardLink(Path("robot.KLN"), Path("shared.KLN")));
    const QStringList boxes = SaveTwice(W->Memo2, "#define(B,2)", "#define(C,3)");
    if (QTest::currentTestFailed()) return;
    QCOMPARE(boxes, QStringList{OtherNameSaid(Path("robot.KLN"))});
    QCOMPARE(FileContents(Path("shared.KLN")), QByteArray("#define(A,1)\r\n"));
    QCOMPARE(FileContents(Path("robot.KLN")), QByteArray("#define(C,3)"));
  }
};

QTEST_MAIN(TestFileQuestions)
#include "tst_file_questions.moc"
