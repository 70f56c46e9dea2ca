// The program's text files without a window: companion names, line breaks, Windows-1252 bytes,
// the writer that never leaves a half-written file, and the conversion of the former format.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "document/document_files.h"
#include "tests/window/write_fault_support.h"

// Texts show as text in failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void Put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Every byte but the two line-break bytes, in lines of 16.
QByteArray AllBytesInLines() {
  QByteArray bytes;
  for (int b = 0; b < 256; ++b) {
    if (b == '\r' || b == '\n') continue;
    bytes += char(b);
    if (b % 16 == 15) bytes += "\r\n";
  }
  return bytes + "\r\n";
}

QString FirstLine(const QString& message) { return message.section(u'\n', 0, 0); }
QString Reason(const QString& message) { return message.section(u'\n', 1); }

}  // namespace

TEST(CompanionNames, ReplaceTheLastCharacterWhateverTheExtension) {
  struct { const char* program; char16_t letter; const char* companion; bool isProgram; } cases[] = {
      {"/p/robot.KLX", UserStringsLetter, "/p/robot.KLN", false},
      {"/p/robot.KLX", OldCommentsLetter, "/p/robot.KLC", false},
      {"/p/robot.KLX", OldVariablesLetter, "/p/robot.KLV", false},
      {"/p/robot.txt", UserStringsLetter, "/p/robot.txN", false},
      {"/p/robot.KLN", UserStringsLetter, "/p/robot.KLN", true},
      {"/p/robot.kln", UserStringsLetter, "/p/robot.klN", true},
      {"/p/robot.klc", OldCommentsLetter, "/p/robot.klC", true},
      {"/p/robot.KLv", OldVariablesLetter, "/p/robot.KLV", true},
      {"/p/robot.KLN", OldCommentsLetter, "/p/robot.KLC", false},
      {"", UserStringsLetter, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompanionFileName(c.program, c.letter), QString(c.companion)) << c.program;
    EXPECT_EQ(CompanionIsProgramFile(c.program, c.letter), c.isProgram) << c.program;
  }
}

TEST(FileLines, EveryKindOfLineBreakEndsALineAndAFinalOneStartsNone) {
  struct { QByteArray bytes; QStringList lines; } cases[] = {
      {"", {}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"x\xe9\x80", {QString("x") + QChar(0xE9) + QChar(0x20AC)}},
  };
  for (const auto& c : cases) EXPECT_EQ(LinesOfFileBytes(c.bytes), c.lines) << c.bytes.toHex().constData();
}

TEST(FileText, WritesTheEditorsTextWithCrLfAndNothingAdded) {
  EXPECT_EQ(FileBytesOfText("On(A)\nOff(A)"), QByteArray("On(A)\r\nOff(A)"));
  EXPECT_EQ(FileBytesOfText("On(A)\n"), QByteArray("On(A)\r\n"));
  EXPECT_EQ(FileBytesOfText(""), QByteArray());
  EXPECT_EQ(EditorTextOfLines({"On(A)", "Off(A)"}), QString("On(A)\nOff(A)\n"));
  EXPECT_EQ(EditorTextOfLines({}), QString());
}

class FileRoundTrip : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Path(const char* name) const { return Dir.filePath(name); }
};

TEST_F(FileRoundTrip, ReadingAndWritingGivesBackEveryByte) {
  const QByteArray bytes = AllBytesInLines();
  Put(Path("in.KLX"), bytes);
  QStringList lines;
  ASSERT_EQ(ReadLinesFile(Path("in.KLX"), lines), QString());
  ASSERT_EQ(WriteTextFile(Path("out.KLX"), EditorTextOfLines(lines)), QString());
  EXPECT_EQ(Contents(Path("out.KLX")), bytes);
}

TEST_F(FileRoundTrip, LoneLineFeedsComeBackAsCrLf) {
  Put(Path("in.KLX"), "SetFwd(Motor_A)\nOn(Motor_A)");
  QStringList lines;
  ASSERT_EQ(ReadLinesFile(Path("in.KLX"), lines), QString());
  ASSERT_EQ(WriteTextFile(Path("in.KLX"), EditorTextOfLines(lines)), QString());
  EXPECT_EQ(Contents(Path("in.KLX")), QByteArray("SetFwd(Motor_A)\r\nOn(Motor_A)\r\n"));
}

TEST_F(FileRoundTrip, ReadFailuresNameThePathAndWhy) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.KLX"));
  ASSERT_EQ(mkfifo(QFile::encodeName(Path("pipe.KLN")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", Path("zero.KLN")));
  {
    QFile sparse(Path("huge.KLN"));  // a hole beyond the limit: nothing is read of it
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(MaxFileSize + 1));
  }
  struct { const char* name; const char* reason; } cases[] = {
      {"missing.KLX", "No such file or directory"},
      {"folder.KLX", "It is a folder, not a regular file"},
      {"pipe.KLN", "It is a named pipe, not a regular file"},
      {"zero.KLN", "It is a device, not a regular file"},
      {"huge.KLN", "It is larger than 64 MB"},
  };
  QElapsedTimer clock;
  clock.start();
  for (const auto& c : cases) {
    QStringList lines{"kept"};
    const QString error = ReadLinesFile(Path(c.name), lines);
    EXPECT_EQ(FirstLine(error), "Cannot open file " + Path(c.name));
    EXPECT_TRUE(Reason(error).startsWith(c.reason)) << error.toStdString();
    EXPECT_EQ(lines, QStringList{"kept"});
  }
  EXPECT_LT(clock.elapsed(), 2000) << "neither the pipe nor the device is waited on or read";
}

// Every failure leaves the old bytes, no file beside them, and says why.
TEST_F(FileRoundTrip, WriteFailuresKeepTheOldFileAndSayWhy) {
  const QByteArray old = "old\r\n";
  const QByteArray big(5 * 1024 * 1024, 'x');
  enum Fault { ReadOnly, FullDisk, LockedFolder, MissingFolder, AFolder };
  struct { Fault fault; const char* reason; } cases[] = {
      {ReadOnly, "The file is read-only; it was left as it was."},
      {FullDisk, "The file is larger than this system lets it grow (File too large). The file was left as it was."},
      {LockedFolder, "takes no new files"},
      {MissingFolder, "does not exist"},
      {AFolder, "It is a folder, not a regular file."},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("in");
    ASSERT_TRUE(QDir().mkdir(folder));
    QString path = folder + "/robot.KLX";
    Put(path, old);
    QString error;
    if (c.fault == ReadOnly) {
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
      error = WriteWholeFile(path, big);
    } else if (c.fault == FullDisk) {
      TFileSizeLimit limit(64 * 1024);
      error = WriteWholeFile(path, big);
    } else if (c.fault == LockedFolder) {
      if (!LockFolder(folder)) {
        UnlockFolder(folder);
        continue;
      }
      error = WriteWholeFile(path, big);
      UnlockFolder(folder);
      EXPECT_TRUE(Reason(error).endsWith("save the program in another folder with Save As.")) << error.toStdString();
    } else if (c.fault == MissingFolder) {
      path = folder + "/gone/robot.KLX";
      error = WriteWholeFile(path, big);
    } else {
      path = folder;
      error = WriteWholeFile(path, big);
    }
    EXPECT_EQ(FirstLine(error), "Cannot create file " + path);
    EXPECT_TRUE(Reason(error).contains(c.reason)) << error.toStdString();
    EXPECT_EQ(Contents(folder + "/robot.KLX"), old) << error.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"robot.KLX"}) << "no file left beside";
  }
}

TEST_F(FileRoundTrip, AReplacedFileKeepsItsPermissionsAndOwner) {
  Put(Path("robot.KLX"), "old");
  ASSERT_EQ(chmod(QFile::encodeName(Path("robot.KLX")).constData(), 0640), 0);
  const bool administrator = geteuid() == 0;
  if (administrator) {
    ASSERT_EQ(chown(QFile::encodeName(Path("robot.KLX")).constData(), 4321, 4322), 0);
  }
  ASSERT_EQ(WriteWholeFile(Path("robot.KLX"), "new"), QString());
  struct stat status;
  ASSERT_EQ(stat(QFile::encodeName(Path("robot.KLX")).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  if (administrator) {
    EXPECT_EQ(status.st_uid, 4321u) << "the owner given back";
    EXPECT_EQ(status.st_gid, 4322u);
  }
  EXPECT_EQ(Contents(Path("robot.KLX")), QByteArray("new"));

  const mode_t mask = umask(022);
  ASSERT_EQ(WriteWholeFile(Path("fresh.KLX"), "new"), QString());
  umask(mask);
  ASSERT_EQ(stat(QFile::encodeName(Path("fresh.KLX")).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u) << "a new file gets the usual permissions, not those of a temporary one";
}

// A symbolic link stays a link to the file it leads to, which gets the new content; a hard link
// is replaced under the name written, and its other name keeps the previous content.
TEST_F(FileRoundTrip, LinksAreWrittenWhereTheyLead) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("real"));
  Put(Path("real/robot.KLX"), "old");
  ASSERT_TRUE(QFile::link("real/robot.KLX", Path("link.KLX")));
  ASSERT_TRUE(QFile::link(Path("link.KLX"), Path("link2.KLX")));
  ASSERT_EQ(WriteWholeFile(Path("link2.KLX"), "new"), QString());
  EXPECT_TRUE(QFileInfo(Path("link.KLX")).isSymLink());
  EXPECT_TRUE(QFileInfo(Path("link2.KLX")).isSymLink());
  EXPECT_EQ(Contents(Path("real/robot.KLX")), QByteArray("new"));

  ASSERT_TRUE(QFile::link("loop.KLX", Path("loop.KLX")));
  const QString error = WriteWholeFile(Path("loop.KLX"), "new");
  EXPECT_EQ(FirstLine(error), "Cannot create file " + Path("loop.KLX"));
  EXPECT_EQ(Reason(error), "Too many levels of symbolic links.");
  EXPECT_TRUE(QFileInfo(Path("loop.KLX")).isSymLink());

  ASSERT_EQ(
      link(QFile::encodeName(Path("real/robot.KLX")).constData(), QFile::encodeName(Path("hard.KLX")).constData()), 0);
  ASSERT_EQ(WriteWholeFile(Path("hard.KLX"), "newer"), QString());
  EXPECT_EQ(Contents(Path("hard.KLX")), QByteArray("newer"));
  EXPECT_EQ(Contents(Path("real/robot.KLX")), QByteArray("new"));
}

TEST_F(FileRoundTrip, ACharacterTheFileCannotHoldWritesNothingAndIsNamed) {
  Put(Path("old.KLX"), "old\r\n");
  const QString error = WriteTextFile(Path("old.KLX"), QString("On(A) {") + QChar(0x03A9) + "} " +
                                                           QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0x03A9));
  EXPECT_TRUE(error.startsWith("Cannot create file " + Path("old.KLX"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QString(QChar(0x03A9)) + " " + QString::fromUtf8("\xF0\x9F\x98\x80") + "\n"))
      << error.toStdString();
  EXPECT_EQ(Contents(Path("old.KLX")), QByteArray("old\r\n"));
  EXPECT_EQ(WriteTextFile(Path("euro.KLX"), QString(QChar(0x20AC))), QString());
  EXPECT_EQ(Contents(Path("euro.KLX")), QByteArray("\x80"));
}

TEST(FormerComments, BecomeOneCommentBlock) {
  EXPECT_EQ(FormerCommentBlock({}), QStringList());
  EXPECT_EQ(FormerCommentBlock({"only"}), QStringList{"{only}"});
  EXPECT_EQ(FormerCommentBlock({"first", "second"}), (QStringList{"{first", "second}"}));
  EXPECT_EQ(FormerCommentBlock({"a", "", "c"}), (QStringList{"{a", "", "c}"}));
}

TEST(FormerComments, GoOnTopOfTheProgramOnce) {
  struct { QStringList comments, program, source; } cases[] = {
      {{"note"}, {"On(A)"}, {"{note}", "On(A)"}},
      {{"note"}, {"{note}", "On(A)"}, {"{note}", "On(A)"}},
      {{"a", "b"}, {"{a", "b}", "On(A)"}, {"{a", "b}", "On(A)"}},
      {{"a", "b"}, {"{a", "c}", "On(A)"}, {"{a", "c}", "On(A)"}},
      {{"a"}, {"  {edited", "}", "On(A)"}, {"  {edited", "}", "On(A)"}},
      {{"a"}, {"On(A) {late}"}, {"{a}", "On(A) {late}"}},
      {{"note"}, {}, {"{note}"}},
      {{}, {"On(A)"}, {"On(A)"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SourceWithFormerComments(c.comments, c.program), c.source) << c.program.join('|').toStdString();
}

// A file named like a companion that holds RCX Code is a program of its own.
TEST(FormerCompanions, AProgramOfThisVersionIsNoCompanion) {
  QStringList variables;
  for (int i = 0; i < FormerVariableCount; ++i) variables << QString::number(i);
  variables[3] = "Speed";
  struct { QStringList lines; bool code, variableList, commentFile; } cases[] = {
      {variables, false, true, true},
      {{"Speed", "5"}, false, true, true},
      {variables + QStringList{"extra"}, false, false, true},
      {{"On(Motor_A)"}, true, false, false},
      {{"  setfwd (Motor_A)"}, true, false, false},
      {{"a note", "{ a comment }"}, true, false, false},
      {{"see (below)", "copyright (c) 1999"}, false, true, true},
      {{"Wait"}, false, true, true},
      {{}, false, false, false},
      {{""}, false, true, true},
  };
  for (const auto& c : cases) {
    const std::string shown = c.lines.join('|').toStdString();
    EXPECT_EQ(HoldsRcxCode(c.lines), c.code) << shown;
    EXPECT_EQ(IsFormerVariableList(c.lines), c.variableList) << shown;
    EXPECT_EQ(IsFormerCommentFile(c.lines), c.commentFile) << shown;
  }
}

TEST(FormerVariables, WholeNumbersMarkVariablesWithoutAName) {
  struct { const char* line; bool number; } cases[] = {
      {"5", true},           {" 5", true},          {"   -12", true},      {"+7", true},
      {"5 ", false},         {"", false},           {"  ", false},        {"-", false},
      {"2147483647", true},  {"2147483648", false}, {"-2147483648", true}, {"-2147483649", false},
      {"$FF", true},         {"$ffffffff", true},   {"$100000000", false}, {"-$10", true},
      {"$", false},          {"$G", false},         {"\t5", false},       {"Speed", false},
      {"0x10", false},       {"00000000000000000001", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWholeNumber(c.line), c.number) << '"' << c.line << '"';
  EXPECT_FALSE(IsWholeNumber(QString(QChar(0x0663))));  // a digit, but not a decimal one of ASCII
}

TEST(FormerVariables, NamedLinesBecomeDefinitionsInOrder) {
  QStringList names;
  for (int i = 0; i < FormerVariableCount; ++i) names << QString::number(i);
  names[3] = "Speed";
  names[7] = "";
  names[9] = " 5";
  names[10] = "5 ";
  names[11] = "%2x";
  EXPECT_EQ(FormerVariableDefinitions(names),
            (QStringList{"#Define(Speed,3)", "#Define(,7)", "#Define(5 ,10)", "#Define(%2x,11)"}));
}

TEST(FormerVariables, AShortFileCountsItsMissingLinesAsUnnamedAndExtraLinesAreIgnored) {
  EXPECT_EQ(FormerVariableDefinitions({"a", "1", "b"}), (QStringList{"#Define(a,0)", "#Define(b,2)"}));
  EXPECT_EQ(FormerVariableDefinitions({}), QStringList());
  QStringList names;
  for (int i = 0; i < 40; ++i) names << QString("v%1").arg(i);
  const QStringList definitions = FormerVariableDefinitions(names);
  ASSERT_EQ(definitions.size(), FormerVariableCount);
  EXPECT_EQ(definitions.last(), "#Define(v31,31)");
}
