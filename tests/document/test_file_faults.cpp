// What becomes of a program's files between its operations, without a window: writes that fail,
// a hidden file left by a cut-off save, a file changed on disk by someone else, a name long in bytes, other names of
// the same file, and a user-string file named in another letter case.
#include <QDir>
#include <QFileInfo>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/document_files.h"
#include "document/file_state.h"
#include "document/recovery.h"
#include "document/whole_files.h"
#include "tests/document/program_document_support.h"

namespace {

using FileFaults = TDocumentTest;

// The hidden file a save of the named file writes first, with these six letters.
QString HiddenFile(const QString& path, const char* letters) { return HiddenFilePrefix(FinalTarget(path)) + letters; }

QStringList LeftoverNames(const QList<TLeftoverFile>& found) {
  QStringList names;
  for (const TLeftoverFile& leftover : found) names << QFileInfo(leftover.Path).fileName();
  return names;
}

// Puts back a file's time of last change, so that only its content tells it changed.
void SetChangeTime(const QString& path, const timespec& time) {
  const timespec times[2] = {time, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

timespec ChangeTime(const QString& path) {
  struct stat status {};
  ::stat(QFile::encodeName(path).constData(), &status);
  return status.st_mtim;
}

}  // namespace

// ---- writes that fail ----

// Every way a write fails leaves the old bytes as they were and says why.
TEST_F(FileFaults, WriteFailuresKeepTheOldBytes) {
  const char* faults[][2] = {
      {"full disk", "larger than this system lets it grow"},
      {"locked folder", "takes no new files"},
      {"read-only", "The file is read-only"},
  };
  for (const char* operation : {"save", "save as", "open"}) {
    for (const auto& [fault, reason] : faults) {
      SCOPED_TRACE(std::string(operation) + ", " + fault);
      QTemporaryDir folder;
      const QString path = folder.filePath("robot.KLX");
      const QByteArray old =
          operation == QString("open") ? QByteArray("On(A)\nOff(A)\nOn(B)\n") : QByteArray("On(A)\r\n");
      ASSERT_TRUE(PutAt(path, old));
      if (operation == QString("save")) Play(Document.Open(path));  // the fault strikes between Open and Save
      Source = QString("Off(A)\n").repeated(20000);
      Document.SetModified(true);
      if (fault == QString("locked folder")) {
        LockedFolder = folder.path();
        if (!LockFolder(LockedFolder)) GTEST_SKIP() << "this folder cannot be made to refuse new files here";
      }
      if (fault == QString("read-only")) QFile::setPermissions(path, QFileDevice::ReadOwner);
      {
        std::unique_ptr<TFileSizeLimit> limit;
        if (fault == QString("full disk")) limit = std::make_unique<TFileSizeLimit>(8);
        if (operation == QString("save")) Play(Document.Save(Source, UserStrings));
        if (operation == QString("save as")) Play(Document.SaveAs(path, Source, UserStrings));
        if (operation == QString("open")) Play(Document.Open(path));
      }
      ASSERT_FALSE(Errors.isEmpty());
      EXPECT_EQ(FirstLine(Errors.last()), "Cannot create file " + path);
      EXPECT_TRUE(Errors.last().contains(reason)) << Errors.last().toStdString();
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      EXPECT_EQ(ContentsAt(path), old);
      if (operation != QString("open")) { EXPECT_TRUE(Document.Modified()); }
      if (!LockedFolder.isEmpty()) UnlockFolder(LockedFolder);
      LockedFolder.clear();
    }
  }
}

// A folder that takes no new file: nothing there is written over in place. The former comments
// are shown on top at each Open, once, and the companion stays until the program can be saved.
TEST_F(FileFaults, AFolderThatTakesNoNewFiles) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("locked"));
  Put("locked/robot.KLX", "On(A)\n");
  Put("locked/robot.KLC", "note\r\n");
  Put("locked/robot.KLN", "");
  LockedFolder = Path("locked");
  if (!LockFolder(LockedFolder)) GTEST_SKIP() << "this folder cannot be made to refuse new files here";
  for (int open = 0; open < 2; ++open) {
    Open("locked/robot.KLX");
    EXPECT_EQ(FirstLines(Errors), QStringList{"Cannot create file " + Path("locked/robot.KLX")});
    EXPECT_TRUE(Errors.value(0).contains("takes no new files")) << Errors.value(0).toStdString();
    EXPECT_TRUE(Errors.value(0).endsWith(Path("locked/robot.KLC") + " is kept."));
    EXPECT_EQ(Source, QString("{note}\nOn(A)\n"));
  }
  Source = "{note, edited}\nOn(A)\nOff(A)";
  UserStrings = "#define(A,1)";
  Document.SetModified(true);
  Save();
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("save the program in another folder with Save As"));
  EXPECT_EQ(Contents("locked/robot.KLX"), QByteArray("On(A)\n"));
  EXPECT_EQ(Contents("locked/robot.KLC"), QByteArray("note\r\n"));
  EXPECT_EQ(Contents("locked/robot.KLN"), QByteArray());
  EXPECT_TRUE(Document.Modified());
}

// ---- a hidden file left by a save that did not end ----

TEST_F(FileFaults, OpenFindsOnlyTheHiddenFilesOfItsOwnSaves) {
  Put("robot.KLX", "On(A)\r\n");
  struct { QString name; bool leftover; } cases[] = {
      {QFileInfo(HiddenFile(Path("robot.KLX"), "Ab12Cd")).fileName(), true},
      {QFileInfo(HiddenFile(Path("robot.KLN"), "x9Y8z7")).fileName(), true},
      {".robot.KLX.Ab12C", false},     // five letters
      {".robot.KLX.Ab12Cde", false},   // seven
      {".robot.KLX.Ab-2Cd", false},    // not a letter
      {".robot.KLXX.Ab12Cd", false},   // another file's
      {"robot.KLX.Ab12Cd", false},     // not hidden
      {".other.KLX.Ab12Cd", false},
  };
  for (const auto& c : cases) Put(c.name, "On(B)\r\n");
  Open("robot.KLX");
  QStringList expected;
  for (const auto& c : cases)
    if (c.leftover) expected << c.name;
  EXPECT_EQ(LeftoverNames(Document.LeftoverFilesFound()), expected);
  for (const auto& c : cases) EXPECT_TRUE(QFile::exists(Path(c.name))) << "nothing is deleted unasked";
}

// A program named like a user-string file is its own companion: its hidden file is said once.
TEST_F(FileFaults, AProgramEndingInNHasItsHiddenFileSaidOnce) {
  Put("robot.KLN", "On(A)\r\n");
  ASSERT_TRUE(PutAt(HiddenFile(Path("robot.KLN"), "Ab12Cd"), "On(B)\r\n"));
  Open("robot.KLN");
  EXPECT_EQ(Document.LeftoverFilesFound().size(), 1);
}

// The question names both files with their times and sizes, and says plainly when the hidden file
// holds less than the program or is older than it: opening such a file in its place would lose text.
TEST_F(FileFaults, TheQuestionComparesTheHiddenFileWithTheProgram) {
  struct { const char* hidden; qint64 ageSeconds; bool shorter; bool older; } cases[] = {
      {"On(B)\r\nOff(B)\r\nOn(C)\r\n", 0, false, false},
      {"On(", 0, true, false},
      {"On(B)\r\nOff(B)\r\nOn(C)\r\n", 30 * 24 * 3600, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hidden) + " " + std::to_string(c.ageSeconds));
    Put("robot.KLX", "On(A)\r\nOff(A)\r\n");
    const QString hidden = HiddenFile(Path("robot.KLX"), "Ab12Cd");
    ASSERT_TRUE(PutAt(hidden, c.hidden));
    QFile file(hidden);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(60 - c.ageSeconds), QFileDevice::FileModificationTime));
    file.close();
    Open("robot.KLX");
    ASSERT_EQ(Document.LeftoverFilesFound().size(), 1);
    const TLeftoverFile leftover = Document.LeftoverFilesFound()[0];
    EXPECT_EQ(leftover.Of, Path("robot.KLX"));
    const QString question = TProgramDocument::LeftoverQuestion(leftover);
    EXPECT_TRUE(question.startsWith("The hidden file " + hidden + " beside " + Path("robot.KLX") + " holds text that "
                                    "was not saved")) << question.toStdString();
    EXPECT_FALSE(question.contains("was left by a save that did not end"));
    const QString when = leftover.Written.toString("yyyy-MM-dd HH:mm:ss");
    EXPECT_TRUE(question.contains(QString("Hidden file: written on %1, %2 bytes.").arg(when).arg(qstrlen(c.hidden))));
    const QFileInfo program(Path("robot.KLX"));
    EXPECT_TRUE(question.contains(QString("%1: written on %2, 15 bytes.")
                                      .arg("robot.KLX", program.lastModified().toString("yyyy-MM-dd HH:mm:ss"))));
    EXPECT_EQ(question.contains("The hidden file is shorter than robot.KLX:"), c.shorter);
    EXPECT_EQ(question.contains("The hidden file is older than robot.KLX,"), c.older);
    QFile::remove(hidden);
  }
}

// Opened, its text becomes a new untitled program and the program's own files keep their bytes;
// the hidden file goes once that program is saved. Deleted, it goes at once.
TEST_F(FileFaults, AHiddenFileIsOpenedAsAnUntitledProgramOrDeleted) {
  struct { const char* of; bool open; const char* source; const char* strings; } cases[] = {
      {"robot.KLX", true, "On(B)\n", "#define(A,1)\n"},
      {"robot.KLN", true, "On(A)\n", "#define(B,2)\n"},
      {"robot.KLX", false, "On(A)\n", "#define(A,1)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.of) + (c.open ? " open" : " delete"));
    QFile::remove(Path("copy.KLX"));
    QFile::remove(Path("copy.KLN"));
    Put("robot.KLX", "On(A)\r\n");
    Put("robot.KLN", "#define(A,1)\r\n");
    const QString hidden = HiddenFile(Path(c.of), "Ab12Cd");
    ASSERT_TRUE(PutAt(hidden, QString(c.of).endsWith('X') ? "On(B)\r\n" : "#define(B,2)\r\n"));
    Open("robot.KLX");
    ASSERT_EQ(Document.LeftoverFilesFound().size(), 1);
    const TLeftoverFile leftover = Document.LeftoverFilesFound()[0];
    if (c.open) {
      Play(Document.OpenLeftover(leftover));
      EXPECT_TRUE(Document.Modified());
      EXPECT_FALSE(Document.IsTitled());
      EXPECT_TRUE(QFile::exists(hidden));
      SaveAs("copy.KLX");
      EXPECT_EQ(Contents("copy.KLX"), FileBytesOfText(c.source));
      EXPECT_EQ(Contents("copy.KLN"), FileBytesOfText(c.strings));
    } else {
      EXPECT_EQ(TProgramDocument::DeleteLeftover(leftover), QString());
      EXPECT_FALSE(QFile::exists(hidden));
      EXPECT_EQ(Source, QString(c.source));
      EXPECT_EQ(UserStrings, QString(c.strings));
      Save();
    }
    EXPECT_EQ(Errors, QStringList());
    EXPECT_FALSE(QFile::exists(hidden));
    EXPECT_EQ(Contents("robot.KLX"), QByteArray("On(A)\r\n"));
    EXPECT_EQ(Contents("robot.KLN"), QByteArray("#define(A,1)\r\n"));
  }
}

// ---- a file changed on disk since it was opened ----

TEST_F(FileFaults, SaveNoticesAFileThatIsNotTheOneOpened) {
  struct { const char* change; bool asks; } cases[] = {
      {"none", false},
      {"other text", true},
      {"other text, same size and time", true},
      {"same text, new time", false},
      {"same text put in its place", false},
      {"deleted", false},
      {"user strings changed", true},
      {"user strings made", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    const QString change = c.change;
    Put("robot.KLX", "On(A)\r\n");
    QFile::remove(Path("robot.KLN"));
    if (change != "user strings made") Put("robot.KLN", "#define(A,1)\r\n");
    Open("robot.KLX");
    const timespec opened = ChangeTime(Path("robot.KLX"));
    if (change == "other text") Put("robot.KLX", "On(A)\r\nOff(A)\r\n");
    if (change == "other text, same size and time") {
      Put("robot.KLX", "On(B)\r\n");
      SetChangeTime(Path("robot.KLX"), opened);
    }
    if (change == "same text, new time") SetChangeTime(Path("robot.KLX"), {opened.tv_sec + 5, 0});
    if (change == "same text put in its place") {
      Put("copy", "On(A)\r\n");
      ASSERT_TRUE(QFile::remove(Path("robot.KLX")) && QFile::rename(Path("copy"), Path("robot.KLX")));
    }
    if (change == "deleted") { ASSERT_TRUE(QFile::remove(Path("robot.KLX"))); }
    if (change == "user strings changed" || change == "user strings made") Put("robot.KLN", "#define(B,2)\r\n");
    const QString question = Document.ChangedOnDiskQuestion();
    EXPECT_EQ(!question.isEmpty(), c.asks) << question.toStdString();
    EXPECT_EQ(question.contains("been changed on disk since it was opened or saved here"), c.asks);
    Save();
    EXPECT_EQ(Document.ChangedOnDiskQuestion(), QString()) << "what this document wrote is no change";
    if (change == "deleted") { EXPECT_EQ(Contents("robot.KLX"), QByteArray("On(A)\r\n")); }
  }
}

// Two documents on one file, as two windows: the one that saves second is asked.
TEST_F(FileFaults, ASecondDocumentOnTheSameFileIsAsked) {
  Put("robot.KLX", "On(A)\r\n");
  Open("robot.KLX");
  TProgramDocument other;
  other.Open(Path("robot.KLX"));
  ASSERT_FALSE(HasError(other.Save("On(B)\n", "")));
  EXPECT_TRUE(Document.ChangedOnDiskQuestion().startsWith(Path("robot.KLX") + " and " + Path("robot.KLN") + " have"))
      << Document.ChangedOnDiskQuestion().toStdString();
  EXPECT_EQ(other.ChangedOnDiskQuestion(), QString());
}

// ---- a name long in bytes ----

TEST_F(FileFaults, TheHiddenFileOfANameLongInBytesStaysWithinTheSystemsLimit) {
  const QString letters[] = {"a", QString(QChar(0xE4)), QString(QChar(0x20AC)), QString::fromUcs4(U"\U0001F600", 1)};
  for (const QString& letter : letters) {
    QString name = ".KLX";
    while (QFile::encodeName(letter + name).size() <= NAME_MAX) name.prepend(letter);
    SCOPED_TRACE(name.toStdString());
    const QString hidden = QFileInfo(HiddenFilePrefix(Path(name)) + "XXXXXX").fileName();
    EXPECT_LE(QFile::encodeName(hidden).size(), NAME_MAX);
    EXPECT_EQ(QFile::decodeName(QFile::encodeName(hidden)), hidden) << "cut at a whole character";
    EXPECT_TRUE(hidden.startsWith("." + name.left(40)));
    Source = "On(A)";
    SaveAs(name);
    EXPECT_EQ(Errors, QStringList());
    EXPECT_EQ(Contents(name), QByteArray("On(A)"));
    EXPECT_TRUE(Document.LeftoverFilesFound().isEmpty());
  }
}

TEST_F(FileFaults, AProgramOf125TwoByteLettersIsSaved) {
  const QString name = QString(125, QChar(0xE4)) + ".KLX";  // 254 bytes
  Put(name, "On(A)\r\n");
  Open(name);
  Source = "On(B)";
  Save();
  EXPECT_EQ(Errors, QStringList());
  EXPECT_EQ(Contents(name), QByteArray("On(B)"));
}

// ---- other names of the same file ----

TEST_F(FileFaults, SaveSaysOncePerDocumentThatOtherNamesKeepTheOldText) {
  // clang-format off
  struct { int links; const char* notice; } cases[] = {
      {0, nullptr},
      {1, "has 1 other name (hard links to the same file).\nSave gave the new text to this name only; the other name still holds the previous text."},
      {2, "has 2 other names (hard links to the same file).\nSave gave the new text to this name only; the other names still hold the previous text."},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.links);
    QTemporaryDir folder;
    const QString path = folder.filePath("robot.KLX");
    ASSERT_TRUE(PutAt(path, "On(A)\r\n"));
    for (int i = 0; i < c.links; ++i)
      ASSERT_EQ(::link(QFile::encodeName(path), QFile::encodeName(folder.filePath(QString("link%1").arg(i)))), 0);
    Play(Document.Open(path));
    const TDocumentSteps first = Document.Save("On(B)\n", "");
    const TDocumentSteps second = Document.Save("On(C)\n", "");
    const QStringList expected = c.notice ? QStringList{path + " " + c.notice} : QStringList{};
    QStringList notices;
    for (const TDocumentStep& step : first + second)
      if (step.Kind == TDocumentStep::TKind::Notice) notices << step.Text;
    EXPECT_EQ(notices, expected);
    EXPECT_FALSE(HasError(first + second));
    for (int i = 0; i < c.links; ++i)
      EXPECT_EQ(ContentsAt(folder.filePath(QString("link%1").arg(i))), QByteArray("On(A)\r\n"));
  }
}

// ---- a user-string file named in another letter case ----

TEST_F(FileFaults, AUserStringFileInAnotherLetterCaseIsTheProgramsOwn) {
  struct { QStringList onDisk; const char* taken; qsizetype filesAfterSave; } cases[] = {
      {{"robot.KLN"}, "robot.KLN", 2},
      {{"robot.kln"}, "robot.kln", 2},
      {{"robot.klN", "robot.KLN"}, "robot.klN", 3},  // the exact name comes first
      {{"robot.KLN", "robot.kln"}, "robot.klN", 4},  // two others: neither is taken
      {{}, "robot.klN", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taken);
    QTemporaryDir folder;
    const QString program = folder.filePath("robot.klx");
    ASSERT_TRUE(PutAt(program, "On(A)\r\n"));
    for (const QString& name : c.onDisk) ASSERT_TRUE(PutAt(folder.filePath(name), "#define(A,1)\r\n"));
    Source.clear();
    UserStrings.clear();
    Play(Document.Open(program));
    EXPECT_EQ(Document.UserStringsFileName(), folder.filePath(c.taken));
    const bool loaded = c.onDisk.contains(c.taken);
    EXPECT_EQ(UserStrings, loaded ? QString("#define(A,1)\n") : QString());
    UserStrings = "#define(B,2)\n";
    Save();
    EXPECT_EQ(ContentsAt(folder.filePath(c.taken)), QByteArray("#define(B,2)\r\n"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), c.filesAfterSave);
  }
}

// Two such files: neither is taken, and Open says so, naming both, so that empty user strings and
// the third file Save makes are no surprise. One such file, or the exact name, is said nothing of.
TEST_F(FileFaults, OpenNamesTwoUserStringFilesInOtherLetterCases) {
  struct { QStringList onDisk; bool told; } cases[] = {
      {{"robot.KLN", "robot.kln"}, true},
      {{"robot.kln"}, false},
      {{"robot.klN", "robot.KLN"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onDisk.join(' ').toStdString());
    QTemporaryDir folder;
    const QString program = folder.filePath("robot.klx");
    ASSERT_TRUE(PutAt(program, "On(A)\r\n"));
    for (const QString& name : c.onDisk) ASSERT_TRUE(PutAt(folder.filePath(name), "#define(A,1)\r\n"));
    QStringList notices;
    for (const TDocumentStep& step : Document.Open(program))
      if (step.Kind == TDocumentStep::TKind::Notice) notices << step.Text;
    if (!c.told) {
      EXPECT_EQ(notices, QStringList());
      continue;
    }
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(
        "The user strings of " + program + " are not loaded: " + folder.filePath("robot.KLN") + " and " +
        folder.filePath("robot.kln") + " differ from " + folder.filePath("robot.klN") + " only in letter case"))
        << notices[0].toStdString();
  }
}

// ---- kept when the program is ended from outside ----

TEST_F(FileFaults, OnlyTheTextsThatDifferFromTheirFilesAreKept) {
  struct { const char* source; const char* strings; QStringList keptOf; } cases[] = {
      {"On(A)\n", "#define(A,1)\n", {}},
      {"On(B)\n", "#define(A,1)\n", {"robot.KLX"}},
      {"On(B)\n", "#define(B,2)\n", {"robot.KLX", "robot.KLN"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + std::string(c.strings));
    QTemporaryDir folder;
    ASSERT_TRUE(PutAt(folder.filePath("robot.KLX"), "On(A)\r\n"));
    ASSERT_TRUE(PutAt(folder.filePath("robot.KLN"), "#define(A,1)\r\n"));
    Document.Open(folder.filePath("robot.KLX"));
    Document.SetModified(true);
    const QStringList said = Document.KeepForRecovery(c.source, c.strings, folder.path());
    ASSERT_EQ(said.size(), c.keptOf.size()) << said.join(" | ").toStdString();
    for (qsizetype i = 0; i < said.size(); ++i) {
      const QList<TLeftoverFile> kept = LeftoverFiles(folder.filePath(c.keptOf[i]));
      ASSERT_EQ(kept.size(), 1);
      EXPECT_EQ(said[i], "The unsaved text of " + folder.filePath(c.keptOf[i]) + " was kept in " + kept[0].Path +
                             "; Open offers it.");
      EXPECT_EQ(ContentsAt(kept[0].Path), FileBytesOfText(i == 0 ? c.source : c.strings));
    }
    EXPECT_EQ(ContentsAt(folder.filePath("robot.KLX")), QByteArray("On(A)\r\n"));
  }
}

TEST_F(FileFaults, AnUntitledProgramIsKeptAsAProgramFileOfItsOwn) {
  Document.SetModified(true);
  const QStringList said = Document.KeepForRecovery("On(B)\n", "#define(B,2)\n", Dir.path());
  const QStringList files = QDir(Dir.path()).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 2);
  const QString program = files[0].endsWith('X') ? files[0] : files[1];
  EXPECT_TRUE(program.startsWith("Unsaved program "));
  EXPECT_EQ(said, QStringList{"The unsaved program was kept as " + Path(program) + "."});
  EXPECT_EQ(Contents(program), QByteArray("On(B)\r\n"));
  EXPECT_EQ(Contents(CompanionFileName(program, UserStringsLetter)), QByteArray("#define(B,2)\r\n"));
  TProgramDocument unchanged;
  EXPECT_EQ(unchanged.KeepForRecovery("On(C)\n", "", Dir.path()), QStringList());
}

// ---- files Open could not rewrite or show ----

// A file its CR LF rewrite would take past the size limit, and a line too long for the editor, are
// refused at Open with the numbers named, before anything is written; a file just inside both opens.
TEST_F(FileFaults, OpenRefusesAFileItCouldNotRewriteOrShow) {
  const QByteArray nearLimitLine = QByteArray(499, 'a') + '\n';
  struct { const char* name; QByteArray bytes; const char* reason; } cases[] = {
      {"grows past the limit", nearLimitLine.repeated(134000),
       "It holds 67000000 bytes, and with the CR LF line breaks of a program file it would grow to 67134000 bytes, "
       "more than the 64 MB the program reads. It is not opened, and was left as it was."},
      {"NUL bytes in one line", QByteArray(40000, '\0'),
       "Line 1 is 40000 characters long, more than the 32768 a line may have in the editor; the file is not opened."},
      {"second line too long", "On(A)\n" + QByteArray(MaxLineLength + 1, 'x') + "\n",
       "Line 2 is 32769 characters long, more than the 32768 a line may have in the editor; the file is not opened."},
      {"inside both", nearLimitLine.repeated(1000) + QByteArray(MaxLineLength, 'x'), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("big.KLX", c.bytes);
    Open("big.KLX");
    if (!c.reason) {
      EXPECT_EQ(Errors, QStringList());
      EXPECT_TRUE(Document.IsTitled());
      continue;
    }
    EXPECT_EQ(Errors, QStringList{"Cannot open file " + Path("big.KLX") + "\n" + c.reason});
    EXPECT_FALSE(Document.IsTitled());
    EXPECT_EQ(Source, QString());
    EXPECT_EQ(Contents("big.KLX"), c.bytes);
  }
}

// A name taken by an earlier recovery, or by a companion left without its program, is never
// written over: the pair goes under the next free name, program and companion together.
TEST_F(FileFaults, AKeptPairTakesANameOfItsOwn) {
  const QString time = QDateTime::currentDateTime().toString("yyyy-MM-dd HH.mm.ss");
  Put("Unsaved program " + time + ".KLX", "On(A)\r\n");
  Put("Unsaved program " + time + " (2).KLN", "#define(A,1)\r\n");
  QString kept;
  ASSERT_EQ(KeepAsNewPair(Dir.path(), UnsavedProgramStem, "On(B)\r\n", "#define(B,2)\r\n", kept), QString());
  if (!kept.contains(time)) GTEST_SKIP() << "the clock passed a second meanwhile";
  EXPECT_EQ(kept, Path("Unsaved program " + time + " (3).KLX"));
  EXPECT_EQ(ContentsAt(kept), QByteArray("On(B)\r\n"));
  EXPECT_EQ(ContentsAt(CompanionFileName(kept, UserStringsLetter)), QByteArray("#define(B,2)\r\n"));
  EXPECT_EQ(Contents("Unsaved program " + time + ".KLX"), QByteArray("On(A)\r\n"));
  EXPECT_EQ(Contents("Unsaved program " + time + " (2).KLN"), QByteArray("#define(A,1)\r\n"));
  EXPECT_FALSE(QFile::exists(Path("Unsaved program " + time + " (2).KLX")));
}

// A program kept without user strings gives up a name whose companion something left before:
// Open would take that file as the program's user strings.
TEST_F(FileFaults, AProgramKeptWithoutUserStringsTakesNoNameWithACompanion) {
  const QString time = QDateTime::currentDateTime().toString("yyyy-MM-dd HH.mm.ss");
  Put("Unsaved program " + time + ".KLN", "#define(A,1)\r\n");
  QString kept;
  ASSERT_EQ(KeepAsNewPair(Dir.path(), UnsavedProgramStem, "On(B)\r\n", {}, kept), QString());
  if (!kept.contains(time)) GTEST_SKIP() << "the clock passed a second meanwhile";
  EXPECT_EQ(kept, Path("Unsaved program " + time + " (2).KLX"));
  EXPECT_FALSE(QFile::exists(CompanionFileName(kept, UserStringsLetter)));
  EXPECT_FALSE(QFile::exists(Path("Unsaved program " + time + ".KLX")));
  EXPECT_EQ(Contents("Unsaved program " + time + ".KLN"), QByteArray("#define(A,1)\r\n"));
}

// The files shown beside the program (its user strings, a hidden file, a recovery) are held to
// the same line limit as the program, so that none stalls the window; unread user strings are
// neither written over at Save nor kept beside their file at a signal.
TEST_F(FileFaults, AFileShownBesideTheProgramWithATooLongLineIsRefused) {
  const QByteArray tooLong(MaxLineLength + 1, '\0');
  const QString refusal =
      "Line 1 is 32769 characters long, more than the 32768 a line may have in the editor; the file is "
      "not opened.";
  Put("robot.KLX", "On(A)\r\n");
  Put("robot.KLN", tooLong);
  Open("robot.KLX");
  ASSERT_EQ(FirstLines(Errors), QStringList{"Cannot open file " + Path("robot.KLN")});
  EXPECT_TRUE(Errors[0].contains(refusal));
  EXPECT_EQ(UserStrings, QString());
  Document.SetModified(true);
  EXPECT_EQ(Document.KeepForRecovery("On(B)\n", "", Dir.path()).size(), 1);
  EXPECT_EQ(LeftoverFiles(Path("robot.KLN")).size(), 0);
  Save();
  EXPECT_EQ(Contents("robot.KLN"), tooLong);

  for (const TLeftoverFile& keptAtSignal : LeftoverFiles(Path("robot.KLX"))) QFile::remove(keptAtSignal.Path);
  const QString hidden = HiddenFile(Path("robot.KLX"), "Ab12Cd");
  ASSERT_TRUE(PutAt(hidden, tooLong));
  Put("Unsaved program 2027-01-01 10.00.00.KLX", tooLong);
  Open("robot.KLX");
  ASSERT_EQ(Document.LeftoverFilesFound().size(), 1);
  for (const TDocumentSteps& steps : {Document.OpenLeftover(Document.LeftoverFilesFound()[0]),
                                      Document.OpenRecovery(Path("Unsaved program 2027-01-01 10.00.00.KLX"))}) {
    Errors.clear();
    Play(steps);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(refusal)) << Errors[0].toStdString();
    EXPECT_EQ(Source, QString("On(A)\n"));
  }
}
