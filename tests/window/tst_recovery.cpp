// What windows ended by a signal keep, and what the next start makes of it, through the real
// window, its handlers and real signals: two untitled windows keep a pair of files each; a signal
// inside a box is served there; a folder that takes no new file sends the program to the state folder; a text that a
// program file cannot hold comes back as typed; the start offers each kept program with Open, Delete and Keep; a short
// or old hidden file opens as an untitled program and leaves the program's bytes alone.
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <map>
#include <unistd.h>

#include "document/document_files.h"
#include "document/file_state.h"
#include "document/recovery.h"
#include "tests/window/file_test_support.h"
#include "tests/window/window_test_support.h"
#include "window/termination_signals.h"

namespace {

const QString Typed = QStringLiteral("On(A) { \u03A9 \u2192 \u6771 }\n");  // none of it after "{ " is Windows-1252

}  // namespace

class TestRecovery : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(Dir->path()).mkpath("home"));
    qputenv("HOME", Home().toLocal8Bit());
    qputenv("XDG_STATE_HOME", Dir->filePath("state").toLocal8Bit());
    Codes.clear();
  }
  void cleanup() {
    Windows.clear();
    for (const QString& folder : std::exchange(Locked, {})) UnlockFolder(folder);
    Dir.reset();
  }

  void twoUntitledWindowsEndedTogetherKeepTheirOwnPrograms() {
    TFormEditProgram* a = NewWindow();
    TFormEditProgram* b = NewWindow();
    a->Memo1->setPlainText("On(A)");
    a->Memo2->setPlainText("#define(A,1)");
    b->Memo1->setPlainText("On(B)");
    b->Memo2->setPlainText("#define(B,2)");
    EndBySignal(a);
    EndBySignal(b);
    const QStringList programs = QDir(Home()).entryList({"*.KLX"}, QDir::Files);
    QCOMPARE(programs.size(), 2);
    QCOMPARE(QDir(Home()).entryList(QDir::Files).size(), 4);
    QSet<QByteArray> sources;
    for (const QString& name : programs) {
      const QByteArray source = FileContents(Home() + '/' + name);
      sources << source;
      const QByteArray strings = FileContents(CompanionFileName(Home() + '/' + name, UserStringsLetter));
      QCOMPARE(strings, source == "On(A)" ? QByteArray("#define(A,1)") : QByteArray("#define(B,2)"));
    }
    QCOMPARE(sources, (QSet<QByteArray>{"On(A)", "On(B)"}));
  }

  // A signal while a box of the window is open is served by the box's own event loop: the text is
  // kept before the box is answered.
  void aSignalInsideABoxKeepsTheText() {
    TFormEditProgram* window = NewWindow();
    const QString program = Dir->filePath("robot.KLX");
    QVERIFY(PutFile(program, "On(A)\r\n"));
    OpenIn(window, program);
    window->Memo1->setPlainText("On(B)");
    TModalScript script;
    bool served = false;
    script.Then([this, window, &served](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return false;
      ::kill(::getpid(), SIGTERM);
      served = QTest::qWaitFor([this, window] { return Codes[window] == 128 + SIGTERM; }, 5000);
      QMetaObject::invokeMethod(box, [box] { box->button(QMessageBox::Cancel)->click(); }, Qt::QueuedConnection);
      return true;
    });
    window->New1->trigger();  // "Do you want to save changes?"
    QVERIFY(script.Done());
    QVERIFY(served);
    const QList<TLeftoverFile> kept = LeftoverFiles(program);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(FileContents(kept[0].Path), QByteArray("On(B)"));
    QCOMPARE(FileContents(program), QByteArray("On(A)\r\n"));
  }

  // The home folder (for an untitled program) or the program's folder takes no new file: the
  // program goes to the state folder, and the next start offers it from there.
  void aFolderThatTakesNoNewFileSendsTheProgramToTheStateFolder_data() {
    QTest::addColumn<bool>("titled");
    QTest::newRow("untitled") << false;
    QTest::newRow("titled") << true;
  }
  void aFolderThatTakesNoNewFileSendsTheProgramToTheStateFolder() {
    QFETCH(bool, titled);
    TFormEditProgram* window = NewWindow();
    const QString program = Dir->filePath("lab/robot.KLX");
    if (titled) {
      QVERIFY(QDir(Dir->path()).mkdir("lab"));
      QVERIFY(PutFile(program, "On(A)\r\n"));
      OpenIn(window, program);
    }
    const QString folder = titled ? Dir->filePath("lab") : Home();
    if (!LockFolder(folder)) QSKIP("no way to make a folder refuse new files here");
    Locked << folder;
    window->Memo1->setPlainText("On(B)");
    window->Memo2->setPlainText("#define(B,2)");
    EndBySignal(window);
    const QString state = ProgramStateFolder();
    const QStringList kept = QDir(state).entryList({"*.KLX"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept[0].startsWith(titled ? "robot " : "Unsaved program "), qPrintable(kept[0]));
    if (titled) QCOMPARE(FileContents(program), QByteArray("On(A)\r\n"));
    TFormEditProgram* next = NewWindow();
    TModalScript script;
    script.Press(QMessageBox::Open);
    next->OfferRecoveries(Home(), state);
    QVERIFY(script.Done());
    QVERIFY2(script.Boxes.value(0).startsWith("The program " + state + '/' + kept[0] + " was kept"),
             qPrintable(script.Boxes.value(0)));
    QVERIFY(script.Boxes.value(0).contains("state folder"));
    QCOMPARE(TFormEditProgram::EditorText(next->Memo1), QString("On(B)\n"));
    QCOMPARE(TFormEditProgram::EditorText(next->Memo2), QString("#define(B,2)\n"));
  }

  // Kept in UTF-8 at the signal, read back as typed: at the start's offer of an untitled program,
  // and at the Open of a titled one whose hidden file holds it.
  void aTextAProgramFileCannotHoldComesBackAsTyped_data() {
    QTest::addColumn<bool>("titled");
    QTest::newRow("untitled") << false;
    QTest::newRow("titled") << true;
  }
  void aTextAProgramFileCannotHoldComesBackAsTyped() {
    QFETCH(bool, titled);
    TFormEditProgram* window = NewWindow();
    const QString program = Dir->filePath("robot.KLX");
    if (titled) {
      QVERIFY(PutFile(program, "On(A)\r\n"));
      OpenIn(window, program);
    }
    window->Memo1->setPlainText(Typed);
    EndBySignal(window);
    const QList<TLeftoverFile> hidden = LeftoverFiles(program);
    const QStringList home = QDir(Home()).entryList({"*.KLX"}, QDir::Files);
    const QString kept = titled ? hidden.value(0).Path : Home() + '/' + home.value(0);
    QCOMPARE(hidden.size() + home.size(), 1);
    QVERIFY(FileContents(kept).startsWith(Utf8Marker));
    TFormEditProgram* next = NewWindow();
    TModalScript script;
    if (titled) script.ChooseFile(program);
    script.Press(QMessageBox::Open).Press(QMessageBox::Ok);
    if (titled) {
      next->Open1->trigger();
    } else {
      next->OfferRecoveries(Home(), ProgramStateFolder());
    }
    QVERIFY(script.Done());
    QVERIFY2(script.Boxes.value(0).contains("was kept in UTF-8"), qPrintable(script.Boxes.value(0)));
    QCOMPARE(TFormEditProgram::EditorText(next->Memo1), Typed);
    if (titled) QCOMPARE(FileContents(program), QByteArray("On(A)\r\n"));
  }

  // Each kept program is offered once at the start; Keep is the default and leaves it, Delete
  // deletes it with its user strings, Open shows it as an untitled program, whose files go once
  // it is saved under a name of its own.
  void theStartOffersEachKeptProgram_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("keep") << int(QMessageBox::Ignore);
    QTest::newRow("delete") << int(QMessageBox::Discard);
    QTest::newRow("open") << int(QMessageBox::Open);
  }
  void theStartOffersEachKeptProgram() {
    QFETCH(int, answer);
    const QString kept = Home() + "/Unsaved program 2027-01-04 17.54.45.KLX";
    QVERIFY(PutFile(kept, "On(B)\r\n"));
    QVERIFY(PutFile(CompanionFileName(kept, UserStringsLetter), "#define(B,2)\r\n"));
    QVERIFY(PutFile(Home() + "/robot.KLX", "On(A)\r\n"));  // a program of the user's, never offered
    TFormEditProgram* window = NewWindow();
    TModalScript script;
    QString defaultButton;
    script.Then(PressNoting(QMessageBox::StandardButton(answer), [&defaultButton](QMessageBox* box) {
      defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
    }));
    window->OfferRecoveries(Home(), ProgramStateFolder());
    QVERIFY(script.Done());
    QCOMPARE(defaultButton, QString("&Keep"));
    QVERIFY2(Said.contains("holds 7 bytes"), qPrintable(Said));
    QCOMPARE(QFile::exists(kept), answer != QMessageBox::Discard);
    QCOMPARE(QFile::exists(CompanionFileName(kept, UserStringsLetter)), answer != QMessageBox::Discard);
    if (answer != QMessageBox::Open) return;
    QCOMPARE(TFormEditProgram::EditorText(window->Memo1), QString("On(B)\n"));
    QCOMPARE(TFormEditProgram::EditorText(window->Memo2), QString("#define(B,2)\n"));
    QVERIFY(!window->Document.IsTitled());
    QVERIFY(window->Document.Modified());
    TModalScript save;
    save.ChooseFile(Dir->filePath("robot.KLX"));
    window->Save1->trigger();
    QVERIFY(save.Done());
    QCOMPARE(FileContents(Dir->filePath("robot.KLX")), QByteArray("On(B)\r\n"));
    QVERIFY(!QFile::exists(kept));
    QVERIFY(!QFile::exists(CompanionFileName(kept, UserStringsLetter)));
  }

  // A recovery is deleted only when its own text is saved elsewhere: not when it is saved over
  // itself, and not when another recovery opened after it (its text put away with No) is saved.
  void aRecoveryGoesOnlyWithItsOwnSave_data() {
    QTest::addColumn<bool>("overItself");
    QTest::newRow("saved over itself") << true;
    QTest::newRow("another opened after it") << false;
  }
  void aRecoveryGoesOnlyWithItsOwnSave() {
    QFETCH(bool, overItself);
    const QString first = Home() + "/Unsaved program 2027-01-04 17.54.45.KLX";
    const QString second = Home() + "/Unsaved program 2027-01-04 17.54.46.KLX";
    QVERIFY(PutFile(first, "On(A)\r\n"));
    QVERIFY(PutFile(CompanionFileName(first, UserStringsLetter), "#define(A,1)\r\n"));
    if (!overItself) QVERIFY(PutFile(second, "On(B)\r\n"));
    TFormEditProgram* window = NewWindow();
    TModalScript script;
    script.Press(QMessageBox::Open);
    if (!overItself) script.Press(QMessageBox::Open).Press(QMessageBox::No);
    window->OfferRecoveries(Home(), ProgramStateFolder());
    QVERIFY(script.Done());
    TModalScript save;
    save.ChooseFile(overItself ? first : Dir->filePath("robot.KLX"));
    if (overItself) save.Press(QMessageBox::Yes);
    window->Save1->trigger();
    QVERIFY(save.Done());
    QCOMPARE(FileContents(first), QByteArray("On(A)\r\n"));
    QCOMPARE(FileContents(CompanionFileName(first, UserStringsLetter)), QByteArray("#define(A,1)\r\n"));
    if (overItself) return;
    QCOMPARE(FileContents(Dir->filePath("robot.KLX")), QByteArray("On(B)\r\n"));
    QVERIFY(!QFile::exists(second));
  }

  // A hidden file shorter or older than its program is said to be so, and Open (with its access
  // letter) opens it as an untitled program: a Save then asks for a name, and the program keeps
  // its bytes.
  void aShortOrOldHiddenFileOpensAsAnUntitledProgram_data() {
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("ageDays");
    QTest::addColumn<QString>("said");
    QTest::newRow("short") << 60 << 0 << "The hidden file is shorter than";
    QTest::newRow("old") << 0 << 30 << "The hidden file is older than";
  }
  void aShortOrOldHiddenFileOpensAsAnUntitledProgram() {
    QFETCH(int, cut);
    QFETCH(int, ageDays);
    QFETCH(QString, said);
    const QString program = Dir->filePath("robot.KLX");
    const QByteArray bytes =
        QByteArray("BeginOfTask(Main)\r\n") + QByteArray("  On(Motor_A)\r\n").repeated(10) + "EndOfTask()\r\n";
    QVERIFY(PutFile(program, bytes));
    const QString hidden = HiddenFilePrefix(program) + "Ab12Cd";
    QVERIFY(PutFile(hidden, cut ? bytes.left(cut) : QByteArray("On(C)\r\n") + bytes));
    QFile file(hidden);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-ageDays), QFileDevice::FileModificationTime));
    file.close();
    TFormEditProgram* window = NewWindow();
    TModalScript script;
    QString openText;
    script.ChooseFile(program);
    script.Then(PressNoting(QMessageBox::Open, [&openText](QMessageBox* box) {
      openText = box->button(QMessageBox::Open)->text();
    }));
    window->Open1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(openText, QString("&Open"));
    QVERIFY2(Said.contains(said + ' ' + QFileInfo(program).fileName()), qPrintable(Said));
    QVERIFY(!window->Document.IsTitled());
    QVERIFY2(!window->windowTitle().contains("robot"), qPrintable(window->windowTitle()));
    const QByteArray opened = cut ? bytes.left(cut) : QByteArray("On(C)\r\n") + bytes;
    QCOMPARE(TFormEditProgram::EditorText(window->Memo1),
             QString::fromLatin1(opened).replace("\r\n", "\n") + (cut ? "\n" : ""));
    TModalScript save;
    save.CancelFile();
    window->Save1->trigger();
    QVERIFY(save.Done());
    QCOMPARE(FileContents(program), bytes);
    QVERIFY(QFile::exists(hidden));
  }

 private:
  QString Home() const { return Dir->filePath("home"); }

  // A script step that presses a message box's button once note has looked at the box; its text
  // goes to Said.
  std::function<bool(QWidget*)> PressNoting(QMessageBox::StandardButton button,
                                            std::function<void(QMessageBox*)> note) {
    return [this, button, note](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box || !box->button(button)) return false;
      note(box);
      Said = box->text();
      QMetaObject::invokeMethod(box, [box, button] { box->button(button)->click(); }, Qt::QueuedConnection);
      return true;
    };
  }

  TFormEditProgram* NewWindow() {
    Windows.push_back(std::make_unique<TWindowUnderTest>());
    TWindowUnderTest& made = *Windows.back();
    if (!made.Show()) return made.Window.get();
    TFormEditProgram* window = made.Window.get();
    EndOnTerminationSignals(*window, [this, window](int code) { Codes[window] = code; });
    return window;
  }

  void OpenIn(TFormEditProgram* window, const QString& path) {
    TModalScript open;
    open.ChooseFile(path);
    window->Open1->trigger();
    QVERIFY(open.Done());
  }

  // One signal to the process, served by this window as the program's start has it served.
  void EndBySignal(TFormEditProgram* window) {
    QCOMPARE(::kill(::getpid(), SIGTERM), 0);
    QTRY_COMPARE(Codes[window], 128 + SIGTERM);
  }

  std::unique_ptr<QTemporaryDir> Dir;
  std::vector<std::unique_ptr<TWindowUnderTest>> Windows;
  std::map<TFormEditProgram*, int> Codes;  // the exit code each window would have left with
  QStringList Locked;
  QString Said;  // the text of the box PressNoting answered
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
