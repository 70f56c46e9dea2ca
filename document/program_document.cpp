#include "document/program_document.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <utility>

#include "document/document_files.h"
#include "document/recovery.h"
#include "document/whole_files.h"

using TKind = TDocumentStep::TKind;

bool HasError(const TDocumentSteps& steps) {
  for (const TDocumentStep& step : steps)
    if (step.Kind == TKind::Error) return true;
  return false;
}

void TProgramDocument::New() {
  LeaveUntitled();
  StringsUnread = false;
  IsModified = false;
  Forget();
}

// What was known of the files of the document before: a new document starts afresh.
void TProgramDocument::Forget() {
  ProgramStamp = {};
  StringsStamp = {};
  Leftovers.clear();
  Adopted.clear();
  LinksTold = false;
  StringsLinksTold = false;
}

void TProgramDocument::Stamp() {
  ProgramStamp = StampOfFile(ProgramPath);
  StringsStamp = StampOfFile(UserStringsPath);
}

QString TProgramDocument::CompanionNameWarning(const QString& path) {
  const QChar letter = path.isEmpty() ? QChar() : path.back().toUpper();
  const char* what = letter == UserStringsLetter  ? "the user strings of a program"
                     : letter == OldCommentsLetter  ? "the comments of a program of the former version"
                     : letter == OldVariablesLetter ? "the variable names of a program of the former version"
                                                    : nullptr;
  if (!what) return {};
  const QString effect = letter == UserStringsLetter
                             ? "Open and Save of a program named like it up to its last letter read and write this "
                               "file as that program's user strings, and this program's own user strings cannot be "
                               "saved beside it."
                             : "Opening a program named like it up to its last letter takes this file for them, "
                               "unless it holds RCX Code.";
  return QString("The name %1 ends in \"%2\", as the file of %3 does.\n%4\n\nSave under this name all the same?")
      .arg(path, letter, what, effect);
}

void TProgramDocument::Show(TKind kind, const QString& text) { Steps.append({kind, text}); }

void TProgramDocument::ShowUnread(const QString& text, const QString& cause) {
  if (Parts.Unread.isEmpty()) Parts.Unread = cause;
  Show(TKind::Error, text);
}

// ---- Save and Save As ----

// The stamps follow each file written, so that a Save that failed half-way does not take the
// program's own write for another program's.
TDocumentSteps TProgramDocument::Save(const QString& source, const QString& userStrings) {
  Steps.clear();
  const int otherNames = OtherNamesOf(ProgramPath);
  const bool ownStrings = !CompanionIsProgramFile(ProgramPath, UserStringsLetter) && !StringsUnread;
  const int stringsOtherNames = ownStrings ? OtherNamesOf(UserStringsPath) : 0;
  QString notCarried;
  if (QString error = WriteTextFile(ProgramPath, source, &notCarried); !error.isEmpty()) {
    Show(TKind::Error, error);
    return Steps;
  }
  ProgramStamp = StampOfFile(ProgramPath);
  TellNotCarried(ProgramPath, notCarried);
  if (QString error = WriteUserStrings(userStrings, notCarried); !error.isEmpty()) {
    Show(TKind::Error, error);
    return Steps;
  }
  StringsStamp = StampOfFile(UserStringsPath);
  TellNotCarried(UserStringsPath, notCarried);
  IsModified = false;
  TellOtherNames(ProgramPath, otherNames, LinksTold);
  TellOtherNames(UserStringsPath, stringsOtherNames, StringsLinksTold);
  RemoveAdopted();
  return Steps;
}

// Replacing the file gives the new text to this name only: the other names of the file keep
// the previous one. Said once per document.
void TProgramDocument::TellOtherNames(const QString& path, int otherNames, bool& told) {
  if (otherNames <= 0 || told) return;
  told = true;
  const QString names = otherNames == 1 ? "1 other name" : QString("%1 other names").arg(otherNames);
  Show(TKind::Notice, QString("%1 has %2 (hard links to the same file).\nSave gave the new text to this name only; "
                              "the other %3 the previous text.")
                          .arg(path, names, otherNames == 1 ? "name still holds" : "names still hold"));
}

// The file is saved; what of its access rules it could not keep is said, so that nobody finds out
// later that the file is readable by more people, or by fewer, than it was.
void TProgramDocument::TellNotCarried(const QString& path, const QString& notCarried) {
  if (!notCarried.isEmpty()) Show(TKind::Notice, path + '\n' + notCarried);
}

// A hidden file whose text the user opened goes once that text is saved.
void TProgramDocument::RemoveAdopted() {
  const QStringList saved = {FinalTarget(ProgramPath), FinalTarget(UserStringsPath)};
  for (const QString& path : std::exchange(Adopted, {}))
    if (QFile file(path); !saved.contains(FinalTarget(path)) && !file.remove())
      Show(TKind::Notice, QString("The hidden file %1 could not be deleted (%2).").arg(path, file.errorString()));
}

TDocumentSteps TProgramDocument::SaveAs(const QString& path, const QString& source, const QString& userStrings) {
  if (path != ProgramPath) LinksTold = StringsLinksTold = false;
  ProgramPath = path;
  const QString strings = CompanionOnDisk(path, UserStringsLetter);
  if (strings != UserStringsPath) StringsUnread = false;
  UserStringsPath = strings;
  return Save(source, userStrings);
}

// A program file whose name ends in "N" has no user-string companion of its own: its user
// strings would overwrite the program itself. A user-string file that could not be read at Open
// is never written over: its strings are not in the editor. In both cases empty user strings are
// simply not written and any other text is refused.
QString TProgramDocument::WriteUserStrings(const QString& text, QString& notCarried) {
  notCarried.clear();
  const bool ownName = CompanionIsProgramFile(ProgramPath, UserStringsLetter);
  if (!ownName && !StringsUnread) return WriteTextFile(UserStringsPath, text, &notCarried);
  if (text.isEmpty()) return {};
  if (ownName)
    return CannotCreate(CompanionFileName(ProgramPath, UserStringsLetter),
                        "The user strings of a program file whose name ends in \"N\" would overwrite the program "
                        "file itself. Save the program under another name.");
  return CannotCreate(UserStringsPath,
                      "This file could not be read when the program was opened, so it is not written over. "
                      "Save the program under another name with Save As to keep these user strings.");
}

// ---- Open ----

TDocumentSteps TProgramDocument::Open(const QString& path, TOpenWrites writes) {
  Steps.clear();
  Parts = {};
  Forget();
  Converting = writes == TOpenWrites::Convert;
  ReadDocument(path);
  if (!IsTitled()) return Steps;
  Stamp();
  Leftovers = LeftoverFiles(ProgramPath);
  if (!CompanionIsProgramFile(ProgramPath, UserStringsLetter) &&
      FinalTarget(UserStringsPath) != FinalTarget(ProgramPath))
    for (TLeftoverFile leftover : LeftoverFiles(UserStringsPath)) {
      leftover.OfUserStrings = true;
      Leftovers << leftover;
    }
  return Steps;
}

void TProgramDocument::ReadDocument(const QString& path) {
  IsModified = false;
  StringsUnread = false;
  ProgramPath = path;
  QStringList program;
  if (QString error = ReadEditableLines(path, program); !error.isEmpty()) {
    LeaveUntitled();
    ShowUnread(error, error);
    return;
  }
  Parts.Program = program;
  // The companions are named at once, so that after any failure below a Save writes the user
  // strings beside this program and never beside the one open before.
  OldVariablesPath = CompanionFileName(path, OldVariablesLetter);
  UserStringsPath = CompanionOnDisk(path, UserStringsLetter);
  // A program file that could not be rewritten is not converted further, but its user strings are
  // still loaded: a later Save would otherwise put the emptied editor over them.
  if (OpenSource(program) && ConvertFormerVariables()) return;
  LoadUserStrings();
}

TDocumentSteps TProgramDocument::OpenCopy(const QString& path) {
  TDocumentSteps steps = Open(path, TOpenWrites::None);
  LeaveUntitled();
  StringsUnread = false;
  Forget();
  return steps;
}

// The file that could not be read is not the document: it is left untitled, so that no Save can
// put the emptied editors in its place.
void TProgramDocument::LeaveUntitled() {
  ProgramPath.clear();
  UserStringsPath.clear();
  OldCommentsPath.clear();
  OldVariablesPath.clear();
}

// The source: the former comments as one block on top, then the program; the program file is
// rewritten at once. The comment companion goes only once its text is safe in the program file.
bool TProgramDocument::OpenSource(const QStringList& program) {
  OldCommentsPath = CompanionFileName(ProgramPath, OldCommentsLetter);
  QStringList comments;
  const bool former = ReadFormerComments(program, comments);
  if (former)
    IsModified = true;
  else
    Show(TKind::FocusSource);
  const QStringList lines = former ? SourceWithFormerComments(comments, program) : program;
  Parts.CommentBlock = lines.mid(0, lines.size() - program.size());
  const QString source = EditorTextOfLines(lines);
  Show(TKind::Source, source);
  if (QString error = RewriteProgramFile(source); !error.isEmpty()) {
    if (former)
      error += QString("\nThe former comments of %1 are shown on top of the program; %1 is kept.").arg(OldCommentsPath);
    Show(TKind::Error, error);
    return false;
  }
  if (former) RemoveFormerComments();
  return true;
}

// The former comment companion, when there is one to put on top: a file of that name that holds
// RCX Code is a program of its own, and one that cannot be read is left as it is, and said so.
bool TProgramDocument::ReadFormerComments(const QStringList& program, QStringList& comments) {
  if (CompanionIsProgramFile(ProgramPath, OldCommentsLetter) || KindOfFile(OldCommentsPath) == TFileKind::Missing)
    return false;
  if (QString error = ReadEditableLines(OldCommentsPath, comments); !error.isEmpty()) {
    ShowUnread(error + "\nThe former comments in it are not put on top of the program, and it is left as it is.",
               error);
    return false;
  }
  if (!IsFormerCommentFile(comments)) return false;
  if (!BeginsWithComment(program)) return true;
  Show(TKind::Error,
       QString("The former comment file %1 is still there.\nThe program already begins with a comment, so "
               "the comments were put on top of it before; they are not added again. Delete %1 once it "
               "is no longer needed.")
           .arg(OldCommentsPath));
  return false;
}

// Its comments are safe in the program file now; one that cannot be deleted is said so, and the
// program beginning with their block keeps them from being added a second time.
void TProgramDocument::RemoveFormerComments() {
  if (!Converting) return;
  QFile companion(OldCommentsPath);
  if (!companion.remove())
    Show(TKind::Error, QString("The former comment file %1 could not be deleted (%2).\nIts comments are now on top of "
                               "the program, and they are not added again while the program begins with a comment.")
                           .arg(OldCommentsPath, companion.errorString()));
}

// A file that already holds exactly these bytes is left as it is, so that a read-only program of
// this version still opens with its user strings.
QString TProgramDocument::RewriteProgramFile(const QString& source) {
  if (!Converting) return {};
  QByteArray bytes;
  if (ReadWholeFile(ProgramPath, bytes).isEmpty() && bytes == FileBytesOfText(source)) return {};
  // A recovery kept in UTF-8 stays as it is until its text can be saved as a program file.
  if (IsMarkedUtf8(bytes)) {
    Show(TKind::Notice, Utf8RecoveryNote(ProgramPath));
    return {};
  }
  return WriteTextFile(ProgramPath, source);
}

// The former variable names become "#Define(" lines after the user strings already there, and
// the companion goes only once they are safe in the user-string file. True once the user strings
// are dealt with: loaded with the definitions, or found unreadable.
bool TProgramDocument::ConvertFormerVariables() {
  if (CompanionIsProgramFile(ProgramPath, OldVariablesLetter) ||
      CompanionIsProgramFile(ProgramPath, UserStringsLetter) || KindOfFile(OldVariablesPath) == TFileKind::Missing)
    return false;
  QStringList names;
  // An unreadable companion stays for a later open; the user strings are loaded as they are.
  if (QString error = ReadEditableLines(OldVariablesPath, names); !error.isEmpty()) {
    ShowUnread(error + "\nThe former variable names in it are not converted, and it is left as it is.", error);
    return false;
  }
  if (!IsFormerVariableList(names)) return false;  // a program of its own
  IsModified = true;
  if (!ReadUserStrings(Parts.UserStrings)) return true;
  QStringList userStrings = Parts.UserStrings;
  // A definition already there (a companion whose deletion failed before) is not added twice.
  for (const QString& definition : FormerVariableDefinitions(names))
    if (!userStrings.contains(definition)) {
      userStrings.append(definition);
      Parts.Definitions.append(definition);
    }
  const QString text = EditorTextOfLines(userStrings);
  Show(TKind::UserStrings, text);
  if (!Converting) return true;
  if (QString error = WriteTextFile(UserStringsPath, text); !error.isEmpty()) {
    Show(TKind::Error, error);
    return true;
  }
  QFile::remove(OldVariablesPath);
  return true;
}

// A missing user-string file is no error; one that is there but cannot be read is reported.
void TProgramDocument::LoadUserStrings() {
  if (CompanionIsProgramFile(ProgramPath, UserStringsLetter) || KindOfFile(UserStringsPath) == TFileKind::Missing) {
    Show(TKind::FocusSource);
    TellCaseVariants();
    return;
  }
  if (ReadUserStrings(Parts.UserStrings)) Show(TKind::UserStrings, EditorTextOfLines(Parts.UserStrings));
}

// Two files that differ from the user-string file's name only in letter case: neither is taken,
// and the user is told why the user strings are empty.
void TProgramDocument::TellCaseVariants() {
  if (CompanionIsProgramFile(ProgramPath, UserStringsLetter)) return;
  const QStringList variants = CompanionCaseVariants(ProgramPath, UserStringsLetter);
  if (variants.size() < 2) return;
  Show(TKind::Notice, QString("The user strings of %1 are not loaded: %2 differ from %3 only in letter case, and on "
                              "Windows, where the program may come from, they would be one file, so it cannot be told "
                              "which is its own.\nSave writes the user strings to %3. To use one of the others, "
                              "rename it to %3 and open the program again.")
                          .arg(ProgramPath, variants.join(" and "), UserStringsPath));
}

// The user strings of the program: none when there is no such file. One that is there but cannot
// be read is reported and marked, so that no Save writes the emptied editor over it.
bool TProgramDocument::ReadUserStrings(QStringList& userStrings) {
  if (KindOfFile(UserStringsPath) == TFileKind::Missing) return true;
  if (QString error = ReadEditableLines(UserStringsPath, userStrings); !error.isEmpty()) {
    StringsUnread = true;
    Show(TKind::FocusSource);
    ShowUnread(error + "\nThe user strings in it are not loaded, and Save leaves the file as it is.", error);
    return false;
  }
  return true;
}

// ---- what has become of the files since ----

QString TProgramDocument::ChangedOnDiskQuestion() const {
  if (!IsTitled()) return {};
  QStringList changed;
  if (ChangedSince(ProgramStamp, ProgramPath)) changed << ProgramPath;
  if (!CompanionIsProgramFile(ProgramPath, UserStringsLetter) && ChangedSince(StringsStamp, UserStringsPath))
    changed << UserStringsPath;
  if (changed.isEmpty()) return {};
  return QString("%1 %2 been changed on disk since it was opened or saved here, by another program or another "
                 "window.\n\nOverwrite it with the text here, reload it (the changes here are lost), or save the "
                 "text here under another name?")
      .arg(changed.join(" and "), changed.size() == 1 ? "has" : "have");
}
