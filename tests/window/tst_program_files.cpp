// New, Open, Save and Save As on the real window: what it forwards to the program document and
// paints of it (the dialogs, the save question, the boxes in order, the editors' texts, the
// caption, the focus). The file rules themselves are the document's (tests/document).
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "document/example_programs.h"
#include "tests/window/file_window.h"

namespace {

const QString TitledCaption = "Kelvaro Version 2.0 # ";

QString FirstLine(const QString& message) { return message.section(u'\n', 0, 0); }
QStringList FirstLines(const QStringList& messages) {
  QStringList lines;
  for (const QString& message : messages) lines << FirstLine(message);
  return lines;
}

}  // namespace

class TestProgramFiles : public QObject, public TFileWindow {
  Q_OBJECT

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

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

  // "Open example..." opens in the examples' folder and gives a copy of the example, with its
  // user strings, in an untitled document: Save asks for a name, the example stays as it was.
  void anExampleOpensAsAnUntitledCopy() {
    const QDir folder(ExampleProgramsFolder());
    const QString example = folder.filePath("line_follower.klx");
    QVERIFY2(QFileInfo::exists(example), qPrintable(example));
    const QByteArray before = FileContents(example), strings = FileContents(folder.filePath("line_follower.klN"));
    const QDateTime stamp = QFileInfo(example).lastModified();
    QString shownFolder;
    TModalScript script;
    script.Then([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) return false;
      shownFolder = dialog->directory().absolutePath();
      QMetaObject::invokeMethod(
          dialog,
          [dialog, example] {
            dialog->selectFile(example);
            static_cast<QDialog*>(dialog)->accept();
          },
          Qt::QueuedConnection);
      return true;
    });
    W->OpenExample1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(shownFolder, folder.absolutePath());
    QCOMPARE(W->EditorText(W->Memo1).trimmed().toLatin1(), QByteArray(before).replace("\r\n", "\n").trimmed());
    QVERIFY(W->EditorText(W->Memo2).startsWith(QString::fromLatin1(strings).section('\r', 0, 0)));
    QCOMPARE(W->Document.ProgramFileName(), QString());
    QCOMPARE(W->windowTitle(), TitledCaption);
    W->Memo1->appendPlainText("Wait(CON,1)");
    TModalScript save;
    save.CancelFile();
    W->Save1->trigger();
    QVERIFY(save.Done());
    QCOMPARE(FileContents(example), before);
    QCOMPARE(QFileInfo(example).lastModified(), stamp);
  }

  void emptyFileOpensUnmodified() {
    QVERIFY(PutFile(Path("empty.KLX"), ""));
    Open("empty.KLX");
    QCOMPARE(W->EditorText(W->Memo1), QString());
    QVERIFY(!W->Document.Modified());
  }

  void unreadableProgramLeavesTheDocumentUntitled() {
    const QString path = Path("robot.KLX");
    const QString reason = "It is a named pipe, not a regular file; it is not read.";
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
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

  // A write that fails in any operation is shown, and the text stays modified.
  void writeFailuresKeepTheOldBytes_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    for (const char* operation : {"save", "save as", "open"})
      QTest::addRow("%s, read-only", operation) << operation << "read-only" << "The file is read-only";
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
    if (fault == "read-only") MakeReadOnly(path);
    TModalScript script;
    if (operation == "save as") script.ChooseFile(path).Press(QMessageBox::Yes);
    if (operation == "open") script.Press(QMessageBox::No).ChooseFile(path);
    script.Press(QMessageBox::Ok);
    (operation == "save" ? W->Save1 : operation == "save as" ? W->SaveAs1 : W->Open1)->trigger();
    QVERIFY2(script.Done(), qPrintable(script.Boxes.join(" | ")));
    const QString box = script.Boxes.last();
    QCOMPARE(FirstLine(box), "Cannot create file " + path);
    QVERIFY2(box.contains(reason), qPrintable(box));
    QCOMPARE(FileContents(path), old);
    QVERIFY(W->Document.Modified());
  }

  // Save As says what a name ending in a companion letter means before it saves; Yes saves.
  void aSiblingProgramIsNoCompanion() {
    W->Memo1->setPlainText("SetFwd(Motor_A)\nOn(Motor_A)");
    TModalScript script;
    script.ChooseFile(Path("robot.KLV")).Press(QMessageBox::Yes);
    W->SaveAs1->trigger();
    QVERIFY(script.Done());
    QVERIFY2(script.Boxes.value(0).startsWith("The name " + Path("robot.KLV") + " ends in \"V\""),
             qPrintable(script.Boxes.join(" | ")));
    QCOMPARE(FileContents(Path("robot.KLV")), QByteArray("SetFwd(Motor_A)\r\nOn(Motor_A)"));
    QCOMPARE(W->windowTitle(), TitledCaption + Path("robot.KLV"));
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
    QCOMPARE(FirstLines(script.Boxes),
             (QStringList{"Cannot open file " + Path("robot.KLC"), "Cannot open file " + Path("robot.KLV")}));
    QCOMPARE(W->EditorText(W->Memo1), QString("On(A)\n"));
    QCOMPARE(W->EditorText(W->Memo2), QString());
    QVERIFY(QFileInfo(Path("robot.KLV")).isSymLink());
    QVERIFY(QFileInfo::exists(Path("robot.KLC")));
  }

  void failedSavesKeepTheOldFilesAndTheModifiedText() {
    W->Memo1->setPlainText("On(B)");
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
};

QTEST_MAIN(TestProgramFiles)
#include "tst_program_files.moc"
