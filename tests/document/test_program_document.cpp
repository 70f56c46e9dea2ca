// The program document without a window: the two files of Save and Save As, Open with the
// conversion of former-format programs, names that mean the program file itself, and every
// failure with nothing lost.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstring>
#include <sys/stat.h>

#include "document/whole_files.h"
#include "tests/document/program_document_support.h"

namespace {

// Each test lays files down in a temporary folder, runs Open, Save or SaveAs on the fixture's
// document, and then compares the texts shown, the messages and the bytes on disk. Source and
// UserStrings stand for the editor's two texts with LF line breaks, while the expected file bytes
// have CR LF, so nearly every test crosses that conversion. Errors is expected to hold only the
// messages of the latest operation. Tests that loop over cases share one document between passes,
// so a pass may start with the names and texts of the one before unless it clears them.
QByteArray VariableNames(const QStringList& named) {
  QByteArray bytes;
  // A null name gives the line its own number, the form of a variable without a name, while an
  // empty but non-null name gives an empty line. With only entry 3 set to Speed, the lines run 0,
  // 1, 2, Speed, 4 and on to 31.
  for (int i = 0; i < 32; ++i)
    bytes += (i < named.size() && !named[i].isNull() ? named[i].toLatin1() : QByteArray::number(i)) + "\r\n";
  return bytes;
}

using ProgramDocument = TDocumentTest;

}  // namespace

TEST_F(ProgramDocument, SaveAsWritesTheProgramAndAnEmptyCompanion) {
  Source = "SetFwd(Motor_A)\nOn(Motor_A)";
  Document.SetModified(true);
  SaveAs("robot.KLX");
  EXPECT_EQ(Errors, QStringList());
  EXPECT_EQ(Document.ProgramFileName(), Path("robot.KLX"));
  EXPECT_EQ(Document.UserStringsFileName(), Path("robot.KLN"));
  // Only the break between the two lines turns into CR LF. The text has no final line break, and
  // saving adds none, unlike Open, which ends the last line.
  EXPECT_EQ(Contents("robot.KLX"), QByteArray("SetFwd(Motor_A)\r\nOn(Motor_A)"));
  EXPECT_EQ(Contents("robot.KLN"), QByteArray());
  EXPECT_FALSE(Document.Modified());
}

TEST_F(ProgramDocument, OpenReadsBothFilesAndRewritesLineBreaks) {
  Put("robot.KLX", "SetFwd(Motor_A)\nOn(Motor_A)");
  Put("robot.KLN", "#define(Speed,3)\r\n");
  Open("robot.KLX");
  EXPECT_EQ(Errors, QStringList());
  // Open ends the last line in the text shown and in the file, and turns the lone LF on disk into
  // CR LF. The companion has CR LF already and must come through unchanged.
  EXPECT_EQ(Source, QString("SetFwd(Motor_A)\nOn(Motor_A)\n"));
  EXPECT_EQ(UserStrings, QString("#define(Speed,3)\n"));
  EXPECT_EQ(Contents("robot.KLX"), QByteArray("SetFwd(Motor_A)\r\nOn(Motor_A)\r\n"));
  EXPECT_EQ(Contents("robot.KLN"), QByteArray("#define(Speed,3)\r\n"));
  EXPECT_EQ(Document.ProgramFileName(), Path("robot.KLX"));
}

TEST_F(ProgramDocument, OpenThenSaveGivesBackEveryByte) {
  QByteArray bytes;
  // Runs through the byte values 1 to 255 without CR and LF, 253 in all, so that a conversion that
  // loses or merges any character shows up, those above 127 included. The two line break bytes are
  // left out because Open rewrites lone ones.
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n') bytes += char(b);
  // The text already ends in CR LF, so Open has nothing to normalise and any difference after Save
  // comes from the round trip itself.
  bytes = "{ " + bytes + " }\r\nOn(Motor_A)\r\n\r\n";
  Put("robot.KLX", bytes);
  Put("robot.KLN", "#define(A,1)\r\n#define(B,2)\r\n");
  Open("robot.KLX");
  Save();
  EXPECT_EQ(Contents("robot.KLX"), bytes);
  EXPECT_EQ(Contents("robot.KLN"), QByteArray("#define(A,1)\r\n#define(B,2)\r\n"));
}

TEST_F(ProgramDocument, AFormerProgramIsConvertedOnDisk) {
  Put("robot.KLX", "SetFwd(Motor_A)\r\n");
  Put("robot.KLC", "first\r\nsecond\r\n");
  // The 32 entries start as null strings, which become plain numbers and must yield no definition.
  // Entry 7 is set to an empty string instead, which is not null, so it counts as a changed name
  // and becomes #Define(,7).
  QStringList named(32);
  named[3] = "Speed";
  named[7] = "";
  Put("robot.KLV", VariableNames(named));
  Open("robot.KLX");
  EXPECT_EQ(Errors, QStringList());
  EXPECT_EQ(Source, QString("{first\nsecond}\nSetFwd(Motor_A)\n"));
  EXPECT_EQ(UserStrings, QString("#Define(Speed,3)\n#Define(,7)\n"));
  EXPECT_EQ(Contents("robot.KLX"), QByteArray("{first\r\nsecond}\r\nSetFwd(Motor_A)\r\n"));
  EXPECT_EQ(Contents("robot.KLN"), QByteArray("#Define(Speed,3)\r\n#Define(,7)\r\n"));
  // The old companions may go only because their content is now in the program file and the
  // user-string file, as the bytes checked above show.
  EXPECT_FALSE(QFile::exists(Path("robot.KLC")));
  EXPECT_FALSE(QFile::exists(Path("robot.KLV")));
  // The document counts as modified after a conversion even though both new files are already on
  // disk.
  EXPECT_TRUE(Document.Modified());
}

TEST_F(ProgramDocument, AReadOnlyOpenGivesTheSameTextsAndChangesNothing) {
  Put("robot.KLX", "SetFwd(Motor_A)\n");
  Put("robot.KLC", "first\r\n");
  Put("robot.KLN", "#define(A,1)\r\n");
  Put("robot.KLV", "0\r\nSpeed\r\n");
  Play(Document.Open(Path("robot.KLX"), TOpenWrites::None));
  EXPECT_EQ(Errors, QStringList());
  EXPECT_EQ(Source, QString("{first}\nSetFwd(Motor_A)\n"));
  EXPECT_EQ(UserStrings, QString("#define(A,1)\n#Define(Speed,1)\n"));
  // The parts keep apart what the two texts join: Source is the comment block followed by the
  // program, and UserStrings is the lines of the file followed by the definitions made from the
  // variable names.
  const TOpenedParts& parts = Document.Opened();
  EXPECT_EQ(parts.CommentBlock, QStringList{"{first}"});
  EXPECT_EQ(parts.Program, QStringList{"SetFwd(Motor_A)"});
  EXPECT_EQ(parts.UserStrings, QStringList{"#define(A,1)"});
  EXPECT_EQ(parts.Definitions, QStringList{"#Define(Speed,1)"});
  // Even the lone LF stays on disk, and the former companions are not deleted, since this kind of
  // open may write nothing.
  EXPECT_EQ(Contents("robot.KLX"), QByteArray("SetFwd(Motor_A)\n"));
  EXPECT_EQ(Contents("robot.KLC"), QByteArray("first\r\n"));
  EXPECT_EQ(Contents("robot.KLN"), QByteArray("#define(A,1)\r\n"));
  EXPECT_EQ(Contents("robot.KLV"), QByteArray("0\r\nSpeed\r\n"));
}

TEST_F(ProgramDocument, FormerVariablesJoinTheUserStringsAlreadyThere) {
  Put("robot.KLX", "On(A)\r\n");
  Put("robot.KLN", "#define(A,1)\r\n#Define(Speed,3)\r\n");
  Put("robot.KLV", "0\r\n1\r\n2\r\nSpeed\r\nTurn\r\n");  // short: 5 of 32 lines
  Open("robot.KLX");
  EXPECT_EQ(Contents("robot.KLN"), QByteArray("#define(A,1)\r\n#Define(Speed,3)\r\n#Define(Turn,4)\r\n"));
  EXPECT_EQ(UserStrings, QString("#define(A,1)\n#Define(Speed,3)\n#Define(Turn,4)\n"));
  EXPECT_FALSE(QFile::exists(Path("robot.KLV")));
}

TEST_F(ProgramDocument, CompanionNamesNeverMeanTheProgramFile) {
  for (const QString name : {"robot.KLN", "robot.KLC", "robot.KLV", "robot.klv"}) {
    // A fresh folder for each name keeps the file of one pass from being taken as a companion in
    // the next.
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    ASSERT_TRUE(PutAt(path, "On(A)\r\n"));
    Source.clear();
    UserStrings.clear();
    Play(Document.Open(path));
    EXPECT_EQ(Source, QString("On(A)\n")) << name.toStdString();
    EXPECT_EQ(UserStrings, QString()) << name.toStdString();
    Save();
    EXPECT_EQ(Errors, QStringList()) << name.toStdString();
    EXPECT_EQ(ContentsAt(path), QByteArray("On(A)\r\n")) << name.toStdString();
    // Save makes a user-string file even when there are no user strings, hence two files. For
    // robot.KLN that companion would be the program file itself, so there is one file and the
    // program text in it must survive.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), name.endsWith("N") ? 1 : 2) << name.toStdString();
  }
}

// Program and user strings would share one file here. Empty user strings can be passed over, but
// text in them has nowhere to go, so Save must refuse it rather than replace the program, and the
// document stays modified.
TEST_F(ProgramDocument, UserStringsOfAProgramEndingInNAreRefused) {
  Put("robot.KLN", "On(A)\r\n");
  Open("robot.KLN");
  UserStrings = "#define(A,1)";
  Document.SetModified(true);
  Save();
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].startsWith("Cannot create file " + Path("robot.KLN")));
  EXPECT_EQ(Contents("robot.KLN"), QByteArray("On(A)\r\n"));
  EXPECT_TRUE(Document.Modified());
}

TEST_F(ProgramDocument, AnUnreadableProgramLeavesTheDocumentUntitled) {
  struct { const char* kind; const char* reason; } cases[] = {
      {"mem", "Input/output error."},
      {"pipe", "It is a named pipe, not a regular file; it is not read."},
      {"huge", "It is larger than 64 MB, far more than any program; it is not read."},
  };
  for (const auto& c : cases) {
    const QString name = QString("%1.KLX").arg(c.kind);
    const QString path = Path(name);
    if (c.kind == QString("mem")) { ASSERT_TRUE(QFile::link("/proc/self/mem", path)); }  // opens, every read fails
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // document that did not check the kind of file first would hang the test.
    if (c.kind == QString("pipe")) { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); }
    if (c.kind == QString("huge")) {
      QFile sparse(path);
      // Resizing gives the file its length without writing the data, so a file one byte past the
      // limit costs next to no time or disk space.
      ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(MaxFileSize + 1));
    }
    Source = "kept";
    Play(Document.Open(path));
    EXPECT_EQ(Errors, QStringList{"Cannot open file " + path + "\n" + c.reason});
    EXPECT_FALSE(Document.IsTitled()) << c.kind;
    EXPECT_EQ(Document.UserStringsFileName(), QString()) << c.kind;
    // The same message the user sees is also kept with the opened parts, for callers that look
    // there instead of playing the steps.
    EXPECT_EQ(Document.Opened().Unread, Errors.value(0));
  }
}

TEST_F(ProgramDocument, AReadOnlyFormerProgramKeepsItsComments) {
  Put("robot.KLX", "On(A)\n");
  Put("robot.KLC", "note\r\n");
  Put("robot.KLN", "#define(A,1)\r\n");
  MakeReadOnly("robot.KLX");
  Open("robot.KLX");
  EXPECT_EQ(FirstLines(Errors), QStringList{"Cannot create file " + Path("robot.KLX")});
  // The rewritten program could not be stored, so the companion holds the only copy of the
  // comments on disk and must not be deleted, although the text shown already has them on top.
  EXPECT_TRUE(Errors.value(0).endsWith(Path("robot.KLC") + " is kept."));
  EXPECT_EQ(Source, QString("{note}\nOn(A)\n"));
  EXPECT_EQ(UserStrings, QString("#define(A,1)\n"));
  EXPECT_EQ(Contents("robot.KLX"), QByteArray("On(A)\n"));
  EXPECT_EQ(Contents("robot.KLC"), QByteArray("note\r\n"));
}

// The program has CR LF breaks and no former companions, so Open has nothing to write and the
// missing write permission does not matter. Compare the read-only former program above, where a
// rewrite is due and fails.
TEST_F(ProgramDocument, AReadOnlyProgramOfThisVersionOpensFully) {
  Put("robot.KLX", "On(A)\r\n");
  Put("robot.KLN", "#define(A,1)\r\n");
  MakeReadOnly("robot.KLX");
  Open("robot.KLX");
  EXPECT_EQ(Errors, QStringList());
  EXPECT_EQ(UserStrings, QString("#define(A,1)\n"));
}

// After an open that stopped half-way, a Save (once the file is writable again) writes every
// user string back where it came from, and nothing beside the program open before.
TEST_F(ProgramDocument, AHalfOpenedProgramKeepsItsUserStrings) {
  // Each row stops Open at another point. A companion ending in a slash is made as a folder, so
  // reading the variable names fails; an empty companion means none is made, and the lone LF alone
  // calls for the rewrite that fails.
  struct { const char* name; QByteArray program; QString companion; bool readOnly; QString error; } cases[] = {
      {"read-only former program", "On(B)\r\n", "robot.KLC", true, "Cannot create file robot.KLX"},
      {"read-only with lone LF", "On(B)\n", "", true, "Cannot create file robot.KLX"},
      {"variable names a folder", "On(B)\r\n", "robot.KLV/", false, "Cannot open file robot.KLV"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All passes share one folder, so it is emptied first. Permissions come back before the
    // removal, with the execute bit because a folder cannot be entered without it, and the dot
    // entries are left out so that the removal stays inside this folder.
    for (const QString& name : QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      QFile::setPermissions(Path(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      QFileInfo(Path(name)).isDir() ? (void)QDir(Path(name)).removeRecursively() : (void)QFile::remove(Path(name));
    }
    // A program with user strings of its own is open beforehand. If the stopped Open left the old
    // companion name in place, the later Save would write into first.KLN, which the last check of
    // the pass would show.
    Source = "On(A)";
    UserStrings = "#define(A,1)";
    SaveAs("first.KLX");
    Put("robot.KLX", c.program);
    Put("robot.KLN", "#define(B,2)\r\n");
    if (c.companion.endsWith('/')) ASSERT_TRUE(QDir(Dir.path()).mkdir(c.companion.chopped(1)));
    else if (!c.companion.isEmpty()) Put(c.companion, "note\r\n");
    if (c.readOnly) MakeReadOnly("robot.KLX");
    Open("robot.KLX");
    // The row names the file without its folder, and replace puts the full path in. It changes the
    // row itself, which is why the loop takes the cases by non-const reference.
    EXPECT_EQ(FirstLines(Errors), QStringList{c.error.replace("robot.", Path("robot."))});
    EXPECT_EQ(UserStrings, QString("#define(B,2)\n"));
    EXPECT_EQ(Document.UserStringsFileName(), Path("robot.KLN"));
    QFile::setPermissions(Path("robot.KLX"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Save();
    EXPECT_EQ(Contents("robot.KLN"), QByteArray("#define(B,2)\r\n"));
    EXPECT_EQ(Contents("first.KLN"), QByteArray("#define(A,1)"));
  }
}

// A comment companion that cannot be deleted while the program is rewritten: the user is told,
// and an edited block on top is not joined by the companion's block at the next Open.
TEST_F(ProgramDocument, AnUndeletableCommentCompanionIsAddedOnce) {
  Put("robot.KLX", "On(A)\r\n");
  Put("robot.KLC", "note\r\n");
  // Setting the immutable attribute takes rights and a file system that not every machine offers.
  // The trial deletion catches the case where the command reports success but the file can still
  // be removed.
  if (QProcess::execute("chattr", {"+i", Path("robot.KLC")}) != 0 || QFile(Path("robot.KLC")).remove())
    GTEST_SKIP() << "a file cannot be made undeletable here";
  ImmutableFile = Path("robot.KLC");
  Open("robot.KLX");
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].startsWith("The former comment file " + Path("robot.KLC") + " could not be deleted"));
  EXPECT_EQ(Contents("robot.KLX"), QByteArray("{note}\r\nOn(A)\r\n"));
  // The edited block no longer equals the text in the companion, so comparing the two would not
  // show that the comments were already added. The next Open must still leave the companion's
  // block out.
  Source = "{note, edited}\nOn(A)\n";
  Save();
  Open("robot.KLX");
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].startsWith("The former comment file " + Path("robot.KLC") + " is still there."));
  EXPECT_EQ(Source, QString("{note, edited}\nOn(A)\n"));
  EXPECT_EQ(Contents("robot.KLX"), QByteArray("{note, edited}\r\nOn(A)\r\n"));
}

// Programs saved under names ending in V or C stay programs: opening their sibling neither
// converts nor deletes them.
TEST_F(ProgramDocument, ASiblingProgramIsNoCompanion) {
  Source = "SetFwd(Motor_A)\nOn(Motor_A)";
  SaveAs("robot.KLV");
  // This program is put down directly instead of through SaveAs, so the document has no earlier
  // save of its own to know it by.
  Put("robot.KLC", "Wait(10)\r\n");
  Put("robot.KLX", "Off(Motor_A)\r\n");
  Open("robot.KLX");
  EXPECT_EQ(Errors, QStringList());
  EXPECT_EQ(Source, QString("Off(Motor_A)\n"));
  EXPECT_EQ(UserStrings, QString());
  EXPECT_EQ(Contents("robot.KLV"), QByteArray("SetFwd(Motor_A)\r\nOn(Motor_A)"));
  EXPECT_EQ(Contents("robot.KLC"), QByteArray("Wait(10)\r\n"));
  EXPECT_EQ(Contents("robot.KLN"), QByteArray());  // the user strings of both, empty
  Open("robot.KLV");
  EXPECT_EQ(Source, QString("SetFwd(Motor_A)\nOn(Motor_A)\n"));
  EXPECT_EQ(Contents("robot.KLC"), QByteArray("Wait(10)\r\n"));
}

TEST(CompanionNameWarning, SaysWhatOpenTakesSuchANameFor) {
  struct { const char* name; const char* start; } cases[] = {
      {"/p/robot.KLN", "The name /p/robot.KLN ends in \"N\", as the file of the user strings of a program does."},
      {"/p/robot.klc", "The name /p/robot.klc ends in \"C\", as the file of the comments of a program of the former"},
      {"/p/robot.KLV", "The name /p/robot.KLV ends in \"V\", as the file of the variable names of a program of the"},
      {"/p/robot.KLX", ""},
  };
  for (const auto& c : cases) {
    const QString warning = TProgramDocument::CompanionNameWarning(c.name);
    // An empty start marks a name that needs no warning. It matches any text here, so for that row
    // it is the next check that shows the question is not asked.
    EXPECT_EQ(warning.left(int(strlen(c.start))), QString(c.start)) << c.name;
    EXPECT_EQ(warning.endsWith("Save under this name all the same?"), *c.start != 0) << c.name;
  }
}

// A user-string file that is there but cannot be read is said so, and no Save writes over it.
TEST_F(ProgramDocument, AnUnreadUserStringFileIsNeverWrittenOver) {
  for (const QString kind : {"pipe", "zero", "folder", "huge"}) {
    SCOPED_TRACE(kind.toStdString());
    QTemporaryDir folder;
    const QString program = folder.filePath("robot.KLX");
    const QString strings = folder.filePath("robot.KLN");
    ASSERT_TRUE(PutAt(program, "On(A)\r\n"));
    if (kind == "pipe") { ASSERT_EQ(mkfifo(QFile::encodeName(strings).constData(), 0600), 0); }
    if (kind == "zero") { ASSERT_TRUE(QFile::link("/dev/zero", strings)); }
    if (kind == "folder") { ASSERT_TRUE(QDir(folder.path()).mkdir("robot.KLN")); }
    if (kind == "huge") {
      QFile sparse(strings);
      ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(MaxFileSize + 4096));
    }
    // Taken before Open and compared after the Saves. Kind, size and time of change together show
    // whether the file was replaced or written to.
    const QFileInfo before(strings);
    QElapsedTimer clock;
    clock.start();
    Source.clear();
    UserStrings.clear();
    Play(Document.Open(program));
    // Reading /dev/zero never reaches an end and opening the pipe would wait for a writer, so a
    // bounded time shows that neither was tried.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(FirstLines(Errors), QStringList{"Cannot open file " + strings});
    EXPECT_TRUE(Errors.value(0).endsWith("The user strings in it are not loaded, and Save leaves the file as it is."));
    EXPECT_EQ(Source, QString("On(A)\n"));
    EXPECT_TRUE(Document.UserStringsUnread());

    // With no user strings typed, nothing is lost by leaving the unread file alone, so the program
    // is saved without a message. Once there is text for that file, Save has to report that it
    // cannot store it.
    Source = "On(B)";
    Save();
    EXPECT_EQ(Errors, QStringList());
    UserStrings = "#define(A,1)";
    Document.SetModified(true);
    Save();
    EXPECT_EQ(FirstLines(Errors), QStringList{"Cannot create file " + strings});
    EXPECT_TRUE(Document.Modified());
    const QFileInfo after(strings);
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.isDir(), before.isDir());
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.lastModified(), before.lastModified());
  }
}

// Former companions that are no regular files are said so and left as they are; the open ends
// at once.
TEST_F(ProgramDocument, FormerCompanionsThatAreNoRegularFiles) {
  Put("robot.KLX", "On(A)\r\n");
  ASSERT_EQ(mkfifo(QFile::encodeName(Path("robot.KLC")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", Path("robot.KLV")));
  QElapsedTimer clock;
  clock.start();
  Open("robot.KLX");
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(FirstLines(Errors),
            (QStringList{"Cannot open file " + Path("robot.KLC"), "Cannot open file " + Path("robot.KLV")}));
  // What could not be read adds nothing: no comment block on top and no definitions, while the
  // program itself still opens.
  EXPECT_EQ(Source, QString("On(A)\n"));
  EXPECT_EQ(UserStrings, QString());
  EXPECT_TRUE(QFileInfo(Path("robot.KLV")).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(Path("robot.KLC")));
}

TEST_F(ProgramDocument, FailedSavesKeepTheOldFilesAndTheModifiedText) {
  // The folder of the program file went away.
  ASSERT_TRUE(QDir(Dir.path()).mkdir("sub"));
  Source = "On(A)";
  SaveAs("sub/robot.KLX");
  // With its folder gone, the program file can no longer be created, so Save has to fail.
  ASSERT_TRUE(QDir(Path("sub")).removeRecursively());
  Source = "On(B)";
  Document.SetModified(true);
  Save();
  EXPECT_EQ(FirstLines(Errors), QStringList{"Cannot create file " + Path("sub/robot.KLX")});
  EXPECT_TRUE(Document.Modified());

  // A read-only program file: the new name is taken over all the same.
  Put("old.KLX", "Off(A)\r\n");
  MakeReadOnly("old.KLX");
  SaveAs("old.KLX");
  EXPECT_EQ(FirstLines(Errors), QStringList{"Cannot create file " + Path("old.KLX")});
  EXPECT_EQ(Document.ProgramFileName(), Path("old.KLX"));
  EXPECT_EQ(Document.UserStringsFileName(), Path("old.KLN"));
  EXPECT_EQ(Contents("old.KLX"), QByteArray("Off(A)\r\n"));
  // When the program file cannot be written, no companion is made for it either, so a failed
  // SaveAs leaves no new file under the new name.
  EXPECT_FALSE(QFile::exists(Path("old.KLN")));
  EXPECT_TRUE(Document.Modified());
}

TEST_F(ProgramDocument, ACharacterTheFileCannotHoldIsNamedAndNothingIsWritten) {
  Source = "On(A)";
  SaveAs("robot.KLX");
  // The character U+2192 lies beyond the single-byte characters a program file holds. Save must
  // refuse the whole text and name the character, since a substitute written in its place would
  // lose it silently.
  Source = QString("On(A) {") + QChar(0x2192) + "}";
  Document.SetModified(true);
  Save();
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(QChar(0x2192)));
  EXPECT_EQ(Contents("robot.KLX"), QByteArray("On(A)"));
  EXPECT_TRUE(Document.Modified());
}

TEST_F(ProgramDocument, NewLeavesAnUntitledUnchangedDocument) {
  Put("robot.KLN", "");
  Source = "On(A)";
  SaveAs("robot.KLX");
  // Set by hand after the save, so that the unmodified state checked below can only come from New.
  Document.SetModified(true);
  Document.New();
  EXPECT_FALSE(Document.IsTitled());
  EXPECT_EQ(Document.UserStringsFileName(), QString());
  EXPECT_EQ(Document.OldCommentsFileName(), QString());
  EXPECT_EQ(Document.OldVariablesFileName(), QString());
  EXPECT_FALSE(Document.Modified());
}
