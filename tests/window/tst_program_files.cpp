// New, Open, Save and Save As on the real window: the two files, the caption, the save question,
// the conversion of former-format programs, and every failure with nothing lost.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "tests/window/file_test_support.h"
#include "tests/window/window_test_support.h"
#include "document/whole_files.h"

namespace {

const QString TitledCaption = "Kelvaro Version 2.0 # ";

QString FirstLine(const QString& message) { return message.section(u'\n', 0, 0); }
QStringList FirstLines(const QStringList& messages) {
  QStringList lines;
  for (const QString& message : messages) lines << FirstLine(message);
  return lines;
}

QByteArray VariableNames(const QStringList& named) {
  QByteArray bytes;
  for (int i = 0; i < 32; ++i) bytes += (i < named.size() && !named[i].isNull() ? named[i].toLatin1() : QByteArray::number(i)) + "\r\n";
  return bytes;
}

}  // namespace

class TestProgramFiles : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    Dir = std::make_unique<QTemporaryDir>();
    U = std::make_unique<TWindowUnderTest>();
    W = U->Window.get();
    QVERIFY(U->Show());
  }
  void cleanup() {
    if (!LockedFolder.isEmpty()) UnlockFolder(LockedFolder);
    LockedFolder.clear();
    if (!ImmutableFile.isEmpty()) QProcess::execute("chattr", {"-i", ImmutableFile});
    ImmutableFile.clear();
    W = nullptr;
    U.reset();
    Dir.reset();
  }

  void saveAsWritesTheProgramAndAnEmptyCompanion() {
    W->Memo1->setPlainText("SetFwd(Motor_A)\nOn(Motor_A)");
    TModalScript script;
    script.ChooseFile(Path("robot"));
    W->SaveAs1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(W->Document.ProgramFileName(), Path("robot.KLX"));
    QCOMPARE(W->windowTitle(), TitledCaption + Path("robot.KLX"));
    QCOMPARE(FileContents(Path("robot.KLX")), QByteArray("SetFwd(Motor_A)\r\nOn(Motor_A)"));
    QCOMPARE(FileContents(Path("robot.KLN")), QByteArray());
    QVERIFY(!W->Document.Modified());
  }

  void saveWritesBothFilesAndKeepsTheCheckedProgram() {
    SaveAs("robot.KLX", "On(Motor_A)\n", "#define(Speed,3)");
    W->Checker.Program.CommandCount = 1;
    W->CheckBox1->setChecked(true);
    W->Document.SetModified(true);
    W->Memo2->setFocus();
    W->Save1->trigger();
    QCOMPARE(FileContents(Path("robot.KLX")), QByteArray("On(Motor_A)\r\n"));
    QCOMPARE(FileContents(Path("robot.KLN")), QByteArray("#define(Speed,3)"));
    QVERIFY(!W->Document.Modified());
    QCOMPARE(W->Checker.Program.CommandCount, 1);
    QVERIFY(W->CheckBox1->isChecked());
    QCOMPARE(W->windowTitle(), TitledCaption + Path("robot.KLX"));
    QCOMPARE(W->focusWidget(), W->Memo1);
  }

  void openReadsBothFilesAndRewritesLineBreaks() {
    QVERIFY(PutFile(Path("robot.KLX"), "SetFwd(Motor_A)\nOn(Motor_A)"));
    QVERIFY(PutFile(Path("robot.KLN"), "#define(Speed,3)\r\n"));
    W->Checker.Program.CommandCount = 4;
    Open("robot.KLX");
    QCOMPARE(W->EditorText(W->Memo1), QString("SetFwd(Motor_A)\nOn(Motor_A)\n"));
    QCOMPARE(W->EditorText(W->Memo2), QString("#define(Speed,3)\n"));
    QCOMPARE(FileContents(Path("robot.KLX")), QByteArray("SetFwd(Motor_A)\r\nOn(Motor_A)\r\n"));
    QCOMPARE(W->windowTitle(), TitledCaption + Path("robot.KLX"));
    QCOMPARE(W->Checker.Program.CommandCount, 0);
    QVERIFY(W->Document.Modified());
    QVERIFY(QFile::exists(Path("robot.KLN")));
  }

  void openThenSaveGivesBackEveryByte() {
    QByteArray bytes;
    for (int b = 1; b < 256; ++b)
      if (b != '\r' && b != '\n') bytes += char(b);
    bytes = "{ " + bytes + " }\r\nOn(Motor_A)\r\n\r\n";
    QVERIFY(PutFile(Path("robot.KLX"), bytes));
    QVERIFY(PutFile(Path("robot.KLN"), "#define(A,1)\r\n#define(B,2)\r\n"));
    Open("robot.KLX");
    W->Save1->trigger();
    QCOMPARE(FileContents(Path("robot.KLX")), bytes);
    QCOMPARE(FileContents(Path("robot.KLN")), QByteArray("#define(A,1)\r\n#define(B,2)\r\n"));
  }

  void emptyFileOpensUnmodified() {
    QVERIFY(PutFile(Path("empty.KLX"), ""));
    Open("empty.KLX");
    QCOMPARE(W->EditorText(W->Memo1), QString());
    QVERIFY(!W->Document.Modified());
  }

  void formerProgramIsConvertedOnDisk() {
    QVERIFY(PutFile(Path("robot.KLX"), "SetFwd(Motor_A)\r\n"));
    QVERIFY(PutFile(Path("robot.KLC"), "first\r\nsecond\r\n"));
    QStringList named(32);
    named[3] = "Speed";
    named[7] = "";
    QVERIFY(PutFile(Path("robot.KLV"), VariableNames(named)));
    Open("robot.KLX");
    QCOMPARE(W->EditorText(W->Memo1), QString("{first\nsecond}\nSetFwd(Motor_A)\n"));
    QCOMPARE(W->EditorText(W->Memo2), QString("#Define(Speed,3)\n#Define(,7)\n"));
    QCOMPARE(FileContents(Path("robot.KLX")), QByteArray("{first\r\nsecond}\r\nSetFwd(Motor_A)\r\n"));
    QCOMPARE(FileContents(Path("robot.KLN")), QByteArray("#Define(Speed,3)\r\n#Define(,7)\r\n"));
    QVERIFY(!QFile::exists(Path("robot.KLC")));
    QVERIFY(!QFile::exists(Path("robot.KLV")));
    QVERIFY(W->Document.Modified());
  }

  void formerVariablesJoinTheUserStringsAlreadyThere() {
    QVERIFY(PutFile(Path("robot.KLX"), "On(A)\r\n"));
    QVERIFY(PutFile(Path("robot.KLN"), "#define(A,1)\r\n#Define(Speed,3)\r\n"));
    QVERIFY(PutFile(Path("robot.KLV"), "0\r\n1\r\n2\r\nSpeed\r\nTurn\r\n"));  // short: 5 of 32 lines
    Open("robot.KLX");
    QCOMPARE(FileContents(Path("robot.KLN")), QByteArray("#define(A,1)\r\n#Define(Speed,3)\r\n#Define(Turn,4)\r\n"));
    QCOMPARE(W->EditorText(W->Memo2), QString("#define(A,1)\n#Define(Speed,3)\n#Define(Turn,4)\n"));
    QVERIFY(!QFile::exists(Path("robot.KLV")));
  }

  void companionNamesNeverMeanTheProgramFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("ends in N") << "robot.KLN";
    QTest::newRow("ends in C") << "robot.KLC";
    QTest::newRow("ends in V") << "robot.KLV";
    QTest::newRow("ends in v") << "robot.klv";
  }
  void companionNamesNeverMeanTheProgramFile() {
    QFETCH(QString, name);
    QVERIFY(PutFile(Path(name), "On(A)\r\n"));
    Open(name);
    QCOMPARE(FileContents(Path(name)), QByteArray("On(A)\r\n"));
    QCOMPARE(W->EditorText(W->Memo1), QString("On(A)\n"));
    QCOMPARE(W->EditorText(W->Memo2), QString());
    W->Save1->trigger();
    QCOMPARE(FileContents(Path(name)), QByteArray("On(A)\r\n"));
    QCOMPARE(QDir(Dir->path()).entryList(QDir::Files).size(), name.endsWith("N") ? 1 : 2);
  }

  void userStringsOfAProgramEndingInNAreRefused() {
    QVERIFY(PutFile(Path("robot.KLN"), "On(A)\r\n"));
    Open("robot.KLN");
    W->Memo2->setPlainText("#define(A,1)");
    TModalScript script;
    script.Press(QMessageBox::Ok);
    W->Save1->trigger();
    QVERIFY(script.Done());
    QVERIFY(script.Boxes.value(0).startsWith("Cannot create file " + Path("robot.KLN")));
    QCOMPARE(FileContents(Path("robot.KLN")), QByteArray("On(A)\r\n"));
    QVERIFY(W->Document.Modified());
  }

  void unreadableProgramLeavesTheDocumentUntitled_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("every read fails") << "mem" << "Input/output error.";
    QTest::newRow("a named pipe") << "pipe" << "It is a named pipe, not a regular file; it is not read.";
    QTest::newRow("beyond the size limit") << "huge" << "It is larger than 64 MB, far more than any program; it is not read.";
  }
  void unreadableProgramLeavesTheDocumentUntitled() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = Path("robot.KLX");
    if (kind == "mem") QVERIFY(QFile::link("/proc/self/mem", path));  // opens, but every read fails
    if (kind == "pipe") QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "huge") {
      QFile sparse(path);
      QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(MaxFileSize + 1));
    }
    const QFileInfo before(path);
    TModalScript script;
    script.ChooseFile(path).Press(QMessageBox::Ok);
    W->Open1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(script.Boxes, QStringList{"Cannot open file " + path + "\n" + reason});
    QCOMPARE(W->Document.ProgramFileName(), QString());
    QCOMPARE(W->windowTitle(), TitledCaption);
    QCOMPARE(W->EditorText(W->Memo1), QString());
    // Save now asks for a name instead of writing the emptied text over the unread file.
    TModalScript save;
    save.CancelFile();
    W->Save1->trigger();
    QVERIFY(save.Done());
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.lastModified(), before.lastModified());
  }

  void readOnlyFormerProgramKeepsItsComments() {
    QVERIFY(PutFile(Path("robot.KLX"), "On(A)\n"));
    QVERIFY(PutFile(Path("robot.KLC"), "note\r\n"));
    QVERIFY(PutFile(Path("robot.KLN"), "#define(A,1)\r\n"));
    MakeReadOnly(Path("robot.KLX"));
    TModalScript script;
    script.ChooseFile(Path("robot.KLX")).Press(QMessageBox::Ok);
    W->Open1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(FirstLines(script.Boxes), QStringList{"Cannot create file " + Path("robot.KLX")});
    QVERIFY(script.Boxes.value(0).endsWith(Path("robot.KLC") + " is kept."));
    QCOMPARE(W->EditorText(W->Memo1), QString("{note}\nOn(A)\n"));
    QCOMPARE(W->EditorText(W->Memo2), QString("#define(A,1)\n"));
    QCOMPARE(FileContents(Path("robot.KLX")), QByteArray("On(A)\n"));
    QCOMPARE(FileContents(Path("robot.KLC")), QByteArray("note\r\n"));
  }

  // After an open that stopped half-way, a Save (once the file is writable again) writes every
  // user string back where it came from, and nothing beside the program open before.
  void aHalfOpenedProgramKeepsItsUserStrings_data() {
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QString>("companion");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("error");
    QTest::newRow("read-only former program") << QByteArray("On(B)\r\n") << "robot.KLC" << true << "Cannot create file robot.KLX";
    QTest::newRow("read-only with lone LF") << QByteArray("On(B)\n") << "" << true << "Cannot create file robot.KLX";
    QTest::newRow("variable names a folder") << QByteArray("On(B)\r\n") << "robot.KLV/" << false << "Cannot open file robot.KLV";
  }
  void aHalfOpenedProgramKeepsItsUserStrings() {
    QFETCH(QByteArray, program);
    QFETCH(QString, companion);
    QFETCH(bool, readOnly);
    QFETCH(QString, error);
    SaveAs("first.KLX", "On(A)", "#define(A,1)");
    QVERIFY(PutFile(Path("robot.KLX"), program));
    QVERIFY(PutFile(Path("robot.KLN"), "#define(B,2)\r\n"));
    if (companion.endsWith('/')) QVERIFY(QDir(Dir->path()).mkdir(companion.chopped(1)));
    else if (!companion.isEmpty()) QVERIFY(PutFile(Path(companion), "note\r\n"));
    if (readOnly) MakeReadOnly(Path("robot.KLX"));
    TModalScript script;
    script.ChooseFile(Path("robot.KLX")).Press(QMessageBox::Ok);
    W->Open1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(FirstLines(script.Boxes), QStringList{error.replace("robot.", Path("robot."))});
    QCOMPARE(W->EditorText(W->Memo2), QString("#define(B,2)\n"));
    QCOMPARE(W->Document.UserStringsFileName(), Path("robot.KLN"));

    QFile::setPermissions(Path("robot.KLX"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    W->Save1->trigger();
    QCOMPARE(FileContents(Path("robot.KLN")), QByteArray("#define(B,2)\r\n"));
    QCOMPARE(FileContents(Path("first.KLN")), QByteArray("#define(A,1)"));
  }

  // A folder that takes no new file: nothing there is written over in place. The former comments
  // are shown on top at each Open, once, and the companion stays until the program can be saved.
  void aFolderThatTakesNoNewFiles() {
    QVERIFY(QDir(Dir->path()).mkdir("locked"));
    QVERIFY(PutFile(Path("locked/robot.KLX"), "On(A)\n"));
    QVERIFY(PutFile(Path("locked/robot.KLC"), "note\r\n"));
    QVERIFY(PutFile(Path("locked/robot.KLN"), ""));
    LockedFolder = Path("locked");
    if (!LockFolder(LockedFolder)) QSKIP("this folder cannot be made to refuse new files here");
    for (int open = 0; open < 2; ++open) {
      TModalScript script;
      script.ChooseFile(Path("locked/robot.KLX")).Press(QMessageBox::Ok);
      W->Document.SetModified(false);
      W->Open1->trigger();
      QVERIFY(script.Done());
      QCOMPARE(FirstLines(script.Boxes), QStringList{"Cannot create file " + Path("locked/robot.KLX")});
      QVERIFY2(script.Boxes.value(0).contains("takes no new files"), qPrintable(script.Boxes.value(0)));
      QVERIFY(script.Boxes.value(0).endsWith(Path("locked/robot.KLC") + " is kept."));
      QCOMPARE(W->EditorText(W->Memo1), QString("{note}\nOn(A)\n"));
    }
    W->Memo1->setPlainText("{note, edited}\nOn(A)\nOff(A)");
    W->Memo2->setPlainText("#define(A,1)");
    TModalScript script;
    script.Press(QMessageBox::Ok);
    W->Save1->trigger();
    QVERIFY(script.Done());
    QVERIFY(script.Boxes.value(0).contains("save the program in another folder with Save As"));
    QCOMPARE(FileContents(Path("locked/robot.KLX")), QByteArray("On(A)\n"));
    QCOMPARE(FileContents(Path("locked/robot.KLC")), QByteArray("note\r\n"));
    QCOMPARE(FileContents(Path("locked/robot.KLN")), QByteArray());
    QVERIFY(W->Document.Modified());
  }

  // A comment companion that cannot be deleted while the program is rewritten: the user is told,
  // and an edited block on top is not joined by the companion's block at the next Open.
  void anUndeletableCommentCompanionIsAddedOnce() {
    QVERIFY(PutFile(Path("robot.KLX"), "On(A)\r\n"));
    QVERIFY(PutFile(Path("robot.KLC"), "note\r\n"));
    if (QProcess::execute("chattr", {"+i", Path("robot.KLC")}) != 0 || QFile(Path("robot.KLC")).remove())
      QSKIP("a file cannot be made undeletable here");
    ImmutableFile = Path("robot.KLC");
    TModalScript script;
    script.ChooseFile(Path("robot.KLX")).Press(QMessageBox::Ok);
    W->Open1->trigger();
    QVERIFY(script.Done());
    QVERIFY2(script.Boxes.value(0).startsWith("The former comment file " + Path("robot.KLC") + " could not be deleted"),
             qPrintable(script.Boxes.join(" | ")));
    QCOMPARE(FileContents(Path("robot.KLX")), QByteArray("{note}\r\nOn(A)\r\n"));
    W->Memo1->setPlainText("{note, edited}\nOn(A)\n");
    W->Save1->trigger();
    TModalScript again;
    again.ChooseFile(Path("robot.KLX")).Press(QMessageBox::Ok);
    W->Document.SetModified(false);
    W->Open1->trigger();
    QVERIFY(again.Done());
    QVERIFY(again.Boxes.value(0).startsWith("The former comment file " + Path("robot.KLC") + " is still there."));
    QCOMPARE(W->EditorText(W->Memo1), QString("{note, edited}\nOn(A)\n"));
    QCOMPARE(FileContents(Path("robot.KLX")), QByteArray("{note, edited}\r\nOn(A)\r\n"));
  }

  // Every way a write fails leaves the old bytes as they were and says why.
  void writeFailuresKeepTheOldBytes_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    for (const char* operation : {"save", "save as", "open"}) {
      QTest::addRow("%s, full disk", operation) << operation << "full disk" << "larger than this system lets it grow";
      QTest::addRow("%s, locked folder", operation) << operation << "locked folder" << "takes no new files";
      QTest::addRow("%s, read-only", operation) << operation << "read-only" << "The file is read-only";
    }
  }
  void writeFailuresKeepTheOldBytes() {
    QFETCH(QString, operation);
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QVERIFY(QDir(Dir->path()).mkdir("in"));
    const QString path = Path("in/robot.KLX");
    const QByteArray old = operation == "open" ? QByteArray("On(A)\nOff(A)\nOn(B)\n") : QByteArray("On(A)\r\n");
    QVERIFY(PutFile(path, old));
    if (operation == "save") Open("in/robot.KLX");  // the fault strikes between Open and Save
    W->Memo1->setPlainText(QString("Off(A)\n").repeated(20000));
    if (fault == "locked folder") {
      LockedFolder = Path("in");
      if (!LockFolder(LockedFolder)) QSKIP("this folder cannot be made to refuse new files here");
    }
    if (fault == "read-only") MakeReadOnly(path);
    TModalScript script;
    if (operation == "save as") script.ChooseFile(path).Press(QMessageBox::Yes);
    if (operation == "open") script.Press(QMessageBox::No).ChooseFile(path);
    script.Press(QMessageBox::Ok);
    {
      std::unique_ptr<TFileSizeLimit> limit;
      if (fault == "full disk") limit = std::make_unique<TFileSizeLimit>(8);
      (operation == "save" ? W->Save1 : operation == "save as" ? W->SaveAs1 : W->Open1)->trigger();
    }
    QVERIFY2(script.Done(), qPrintable(script.Boxes.join(" | ")));
    const QString box = script.Boxes.last();
    QCOMPARE(FirstLine(box), "Cannot create file " + path);
    QVERIFY2(box.contains(reason), qPrintable(box));
    QCOMPARE(FileContents(path), old);
    QVERIFY(W->Document.Modified());
  }

  // Programs saved under names ending in V or C stay programs: opening their sibling neither
  // converts nor deletes them; Save As says what such a name means before it saves.
  void aSiblingProgramIsNoCompanion() {
    W->Memo1->setPlainText("SetFwd(Motor_A)\nOn(Motor_A)");
    TModalScript script;
    script.ChooseFile(Path("robot.KLV")).Press(QMessageBox::Yes);
    W->SaveAs1->trigger();
    QVERIFY(script.Done());
    QVERIFY2(script.Boxes.value(0).startsWith("The name " + Path("robot.KLV") + " ends in \"V\""),
             qPrintable(script.Boxes.join(" | ")));
    QVERIFY(PutFile(Path("robot.KLC"), "Wait(10)\r\n"));
    QVERIFY(PutFile(Path("robot.KLX"), "Off(Motor_A)\r\n"));
    Open("robot.KLX");
    QCOMPARE(W->EditorText(W->Memo1), QString("Off(Motor_A)\n"));
    QCOMPARE(W->EditorText(W->Memo2), QString());
    QCOMPARE(FileContents(Path("robot.KLV")), QByteArray("SetFwd(Motor_A)\r\nOn(Motor_A)"));
    QCOMPARE(FileContents(Path("robot.KLC")), QByteArray("Wait(10)\r\n"));
    QCOMPARE(FileContents(Path("robot.KLN")), QByteArray());  // the user strings of both, empty
    Open("robot.KLV");
    QCOMPARE(W->EditorText(W->Memo1), QString("SetFwd(Motor_A)\nOn(Motor_A)\n"));
    QCOMPARE(FileContents(Path("robot.KLC")), QByteArray("Wait(10)\r\n"));
  }

  void saveAsUnderACompanionNameCanBeDeclined_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("N") << "robot.KLN";
    QTest::newRow("c") << "robot.klc";
    QTest::newRow("V") << "robot.KLV";
  }
  void saveAsUnderACompanionNameCanBeDeclined() {
    QFETCH(QString, name);
    W->Memo1->setPlainText("On(A)");
    TModalScript script;
    script.ChooseFile(Path(name)).Press(QMessageBox::No);
    W->SaveAs1->trigger();
    QVERIFY(script.Done());
    QVERIFY(script.Boxes.value(0).endsWith("Save under this name all the same?"));
    QCOMPARE(W->Document.ProgramFileName(), QString());
    QVERIFY(QDir(Dir->path()).isEmpty());
    QVERIFY(W->Document.Modified());
  }

  // A user-string file that is there but cannot be read is said so, and no Save writes over it.
  void anUnreadUserStringFileIsNeverWrittenOver_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("link to an endless device") << "zero";
    QTest::newRow("folder") << "folder";
    QTest::newRow("beyond the size limit") << "huge";
  }
  void anUnreadUserStringFileIsNeverWrittenOver() {
    QFETCH(QString, kind);
    const QString strings = Path("robot.KLN");
    QVERIFY(PutFile(Path("robot.KLX"), "On(A)\r\n"));
    if (kind == "pipe") QCOMPARE(mkfifo(QFile::encodeName(strings).constData(), 0600), 0);
    if (kind == "zero") QVERIFY(QFile::link("/dev/zero", strings));
    if (kind == "folder") QVERIFY(QDir(Dir->path()).mkdir("robot.KLN"));
    if (kind == "huge") {
      QFile sparse(strings);
      QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(MaxFileSize + 4096));
    }
    const QFileInfo before(strings);
    QElapsedTimer clock;
    clock.start();
    TModalScript script;
    script.ChooseFile(Path("robot.KLX")).Press(QMessageBox::Ok);
    W->Open1->trigger();
    QVERIFY(script.Done());
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(FirstLines(script.Boxes), QStringList{"Cannot open file " + strings});
    QVERIFY(script.Boxes.value(0).endsWith("The user strings in it are not loaded, and Save leaves the file as it is."));
    QCOMPARE(W->EditorText(W->Memo1), QString("On(A)\n"));

    W->Memo1->setPlainText("On(B)");
    TModalScript save;
    W->Save1->trigger();
    QVERIFY2(save.Boxes.isEmpty(), qPrintable(save.Boxes.join(" | ")));
    QCOMPARE(FileContents(Path("robot.KLX")), QByteArray("On(B)"));
    W->Memo2->setPlainText("#define(A,1)");
    TModalScript refused;
    refused.Press(QMessageBox::Ok);
    W->Save1->trigger();
    QVERIFY(refused.Done());
    QCOMPARE(FirstLine(refused.Boxes.value(0)), "Cannot create file " + strings);
    QVERIFY(W->Document.Modified());
    const QFileInfo after(strings);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.lastModified(), before.lastModified());
  }

  // Former companions that are no regular files are said so and left as they are; the open ends
  // at once.
  void formerCompanionsThatAreNoRegularFiles() {
    QVERIFY(PutFile(Path("robot.KLX"), "On(A)\r\n"));
    QCOMPARE(mkfifo(QFile::encodeName(Path("robot.KLC")).constData(), 0600), 0);
    QVERIFY(QFile::link("/dev/zero", Path("robot.KLV")));
    QElapsedTimer clock;
    clock.start();
    TModalScript script;
    script.ChooseFile(Path("robot.KLX")).Press(QMessageBox::Ok).Press(QMessageBox::Ok);
    W->Open1->trigger();
    QVERIFY(script.Done());
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(FirstLines(script.Boxes), (QStringList{"Cannot open file " + Path("robot.KLC"), "Cannot open file " + Path("robot.KLV")}));
    QCOMPARE(W->EditorText(W->Memo1), QString("On(A)\n"));
    QCOMPARE(W->EditorText(W->Memo2), QString());
    QVERIFY(QFileInfo(Path("robot.KLV")).isSymLink());
    QVERIFY(QFileInfo::exists(Path("robot.KLC")));
  }

  void readOnlyProgramOfThisVersionOpensFully() {
    QVERIFY(PutFile(Path("robot.KLX"), "On(A)\r\n"));
    QVERIFY(PutFile(Path("robot.KLN"), "#define(A,1)\r\n"));
    MakeReadOnly(Path("robot.KLX"));
    Open("robot.KLX");
    QCOMPARE(W->EditorText(W->Memo2), QString("#define(A,1)\n"));
  }

  void failedSavesKeepTheOldFilesAndTheModifiedText() {
    // The folder of the program file went away.
    QVERIFY(QDir(Dir->path()).mkdir("sub"));
    SaveAs("sub/robot.KLX", "On(A)", "");
    QVERIFY(QDir(Path("sub")).removeRecursively());
    W->Memo1->setPlainText("On(B)");
    TModalScript script;
    script.Press(QMessageBox::Ok);
    W->Save1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(FirstLines(script.Boxes), QStringList{"Cannot create file " + Path("sub/robot.KLX")});
    QVERIFY(W->Document.Modified());

    // A read-only program file, after the overwrite question: the new name is taken over all the same.
    QVERIFY(PutFile(Path("old.KLX"), "Off(A)\r\n"));
    MakeReadOnly(Path("old.KLX"));
    TModalScript again;
    again.ChooseFile(Path("old.KLX")).Press(QMessageBox::Yes).Press(QMessageBox::Ok);
    W->SaveAs1->trigger();
    QVERIFY(again.Done());
    QCOMPARE(FirstLine(again.Boxes.value(1)), "Cannot create file " + Path("old.KLX"));
    QCOMPARE(W->windowTitle(), TitledCaption + Path("old.KLX"));
    QCOMPARE(FileContents(Path("old.KLX")), QByteArray("Off(A)\r\n"));
    QVERIFY(!QFile::exists(Path("old.KLN")));
    QVERIFY(W->Document.Modified());
  }

  void saveDialogRefusesAFolderThatDoesNotExist() {
    W->Memo1->setPlainText("On(A)");
    TModalScript script;
    script.ChooseFile(Path("gone/robot.KLX")).Press(QMessageBox::Ok).CancelFile();
    W->SaveAs1->trigger();
    QVERIFY2(script.Done(), qPrintable(script.Boxes.join(" | ")));
    QVERIFY(script.Boxes.value(0).endsWith("/gone/robot.KLX\nThe path does not exist."));
    QCOMPARE(W->Document.ProgramFileName(), QString());
    QVERIFY(!QFileInfo::exists(Path("gone")));
  }

  void aCharacterTheFileCannotHoldIsNamedAndNothingIsWritten() {
    SaveAs("robot.KLX", "On(A)", "");
    W->Memo1->setPlainText(QString("On(A) {") + QChar(0x2192) + "}");
    TModalScript script;
    script.Press(QMessageBox::Ok);
    W->Save1->trigger();
    QVERIFY(script.Done());
    QVERIFY(script.Boxes.value(0).contains(QChar(0x2192)));
    QCOMPARE(FileContents(Path("robot.KLX")), QByteArray("On(A)"));
    QVERIFY(W->Document.Modified());
  }

  void newAsksAndDiscardsOnNo() {
    W->Memo1->setPlainText("On(A)");
    W->Memo2->setPlainText("#define(A,1)");
    W->Checker.Program.CommandCount = 2;
    TModalScript script;
    script.Press(QMessageBox::No);
    W->New1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(script.Boxes, QStringList{"Do you want to save changes?"});
    QCOMPARE(W->EditorText(W->Memo1), QString());
    QCOMPARE(W->EditorText(W->Memo2), QString());
    QCOMPARE(W->windowTitle(), TitledCaption);
    QVERIFY(!W->Document.Modified());
    QCOMPARE(W->Checker.Program.CommandCount, 0);
    QCOMPARE(W->focusWidget(), W->Memo1);
  }

  // Cancel in the save question, or Yes and then Cancel in the Save As dialog, keeps everything.
  void cancellingTheSaveQuestionKeepsEverything_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("throughSaveAs");
    for (const char* item : {"new", "open", "close"}) {
      QTest::addRow("%s, cancel", item) << item << false;
      QTest::addRow("%s, yes and cancel the save as", item) << item << true;
    }
  }
  void cancellingTheSaveQuestionKeepsEverything() {
    QFETCH(QString, item);
    QFETCH(bool, throughSaveAs);
    W->Memo1->setPlainText("On(A)");
    W->Memo2->setPlainText("#define(A,1)");
    const QString caption = W->windowTitle();
    TModalScript script;
    if (throughSaveAs) script.Press(QMessageBox::Yes).CancelFile();
    else script.Press(QMessageBox::Cancel);
    if (item == "close") W->close();
    else (item == "new" ? W->New1 : W->Open1)->trigger();
    QVERIFY(script.Done());
    QCOMPARE(script.Boxes.value(0), QString("Do you want to save changes?"));
    QCOMPARE(W->EditorText(W->Memo1), QString("On(A)"));
    QCOMPARE(W->EditorText(W->Memo2), QString("#define(A,1)"));
    QCOMPARE(W->windowTitle(), caption);
    QVERIFY(W->Document.Modified());
    QVERIFY(W->isVisible());
  }

  void aFailedSaveStopsNewOpenAndClosing() {
    SaveAs("robot.KLX", "On(A)", "");
    MakeReadOnly(Path("robot.KLX"));
    W->Memo1->setPlainText("On(B)");
    for (QAction* item : {W->New1, W->Open1}) {
      TModalScript script;
      script.Press(QMessageBox::Yes).Press(QMessageBox::Ok);
      item->trigger();
      QVERIFY(script.Done());
      QCOMPARE(FirstLine(script.Boxes.value(1)), "Cannot create file " + Path("robot.KLX"));
      QCOMPARE(W->EditorText(W->Memo1), QString("On(B)"));
    }
    TModalScript script;
    script.Press(QMessageBox::Yes).Press(QMessageBox::Ok);
    W->close();
    QVERIFY(script.Done());
    QVERIFY(W->isVisible());
  }

  void openKeepsTheTextWhenItsDialogIsCancelled() {
    W->Memo1->setPlainText("On(A)");
    TModalScript script;
    script.Press(QMessageBox::No).CancelFile();
    W->Open1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(W->EditorText(W->Memo1), QString("On(A)"));
  }

  void fileDialogsShowTheirFilterAndAddTheirExtension_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("saving");
    QTest::newRow("open") << "Open1" << "*.KLX (KLX-Analyzer Files)" << "KLX" << false;
    QTest::newRow("save as") << "SaveAs1" << "*.KLX (Quorvex files)" << "KLX" << true;
    QTest::newRow("rich text") << "SaveAsrtffile1" << "*.rtf (rich text files)" << "rtf" << true;
  }
  void fileDialogsShowTheirFilterAndAddTheirExtension() {
    QFETCH(QString, item);
    QFETCH(QString, filter);
    QFETCH(QString, extension);
    QFETCH(bool, saving);
    QStringList shown;
    QString suffix;
    bool save = false, anyFile = false, confirms = false;
    TModalScript script;
    script.Then([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) return false;
      if (auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"))
        for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
      suffix = dialog->defaultSuffix();
      save = dialog->acceptMode() == QFileDialog::AcceptSave;
      anyFile = dialog->fileMode() == QFileDialog::AnyFile;
      confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      dialog->reject();
      return true;
    });
    (item == "Open1" ? W->Open1 : item == "SaveAs1" ? W->SaveAs1 : W->SaveAsrtffile1)->trigger();
    QVERIFY(script.Done());
    QCOMPARE(shown, QStringList{filter});
    QCOMPARE(suffix, extension);
    QCOMPARE(save, saving);
    QCOMPARE(anyFile, saving);  // an open dialog takes only a file that exists
    QVERIFY(confirms);
  }

  void dialogsProposeTheLastName() {
    SaveAs("robot.KLX", "On(A)", "");
    QString proposed;
    TModalScript script;
    script.Then([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) return false;
      proposed = dialog->selectedFiles().value(0);
      dialog->reject();
      return true;
    });
    W->SaveAs1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(proposed, Path("robot.KLX"));
  }

 private:
  QString Path(const QString& name) const { return Dir->filePath(name); }

  void Open(const QString& name) {
    TModalScript script;
    script.ChooseFile(Path(name));
    W->Document.SetModified(false);
    W->Open1->trigger();
    QVERIFY(script.Done());
    QVERIFY(script.Boxes.isEmpty());
  }

  void SaveAs(const QString& name, const QString& source, const QString& strings) {
    W->Memo1->setPlainText(source);
    W->Memo2->setPlainText(strings);
    TModalScript script;
    script.ChooseFile(Path(name));
    W->SaveAs1->trigger();
    QVERIFY(script.Done());
    W->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(W));
  }

  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<TWindowUnderTest> U;
  TFormEditProgram* W = nullptr;
  QString LockedFolder;   // a folder made to refuse new files, unlocked after each test
  QString ImmutableFile;  // a file made undeletable, released after each test
};

QTEST_MAIN(TestProgramFiles)
#include "tst_program_files.moc"
