#pragma once
// One program document without any widget: the program file and its companions, whether the
// editors' texts are saved, and New, Open (with the conversion of the former format), Save and
// Save As. Each operation takes the editors' texts and returns what the window shows, in the
// order it shows it.

#include <QList>
#include <QString>
#include <QStringList>

#include "document/file_state.h"

// One thing the window does for an operation.
struct TDocumentStep {
  enum class TKind {
    Source,       // Text goes into the source editor (only where it differs)
    UserStrings,  // Text goes into the user-string editor (only where it differs)
    FocusSource,  // the source editor takes the focus
    Error,        // an error box showing Text
    Notice,       // a box that says what happened, showing Text
  };
  TKind Kind = TKind::Error;
  QString Text;
};
using TDocumentSteps = QList<TDocumentStep>;

// Whether an operation failed somewhere: one of its steps is an error.
bool HasError(const TDocumentSteps& steps);

// What the last Open read, part by part, for a reader that names the file each line came from.
struct TOpenedParts {
  QStringList CommentBlock;  // the former comments put on top, from the comment companion
  QStringList Program;       // the program file's lines
  QStringList UserStrings;   // the user-string file's lines
  QStringList Definitions;   // the former variable names as definitions, after the user strings
  QString Unread;            // the first file that could not be read, and why; empty when all were read
};

// Whether Open converts a former-format program on disk, or only reads it as it would be.
enum class TOpenWrites { Convert, None };

class TProgramDocument {
 public:
  // The file names; all empty while the document is untitled.
  const QString& ProgramFileName() const { return ProgramPath; }
  const QString& UserStringsFileName() const { return UserStringsPath; }
  const QString& OldCommentsFileName() const { return OldCommentsPath; }
  const QString& OldVariablesFileName() const { return OldVariablesPath; }
  bool IsTitled() const { return !ProgramPath.isEmpty(); }
  // Set by every change of either editor's text, cleared by New and a successful save.
  bool Modified() const { return IsModified; }
  void SetModified(bool modified) { IsModified = modified; }
  // The user-string file was there at Open but could not be read: no Save writes over it.
  bool UserStringsUnread() const { return StringsUnread; }

  // An untitled, unchanged document.
  void New();
  // Reads a program and its companions; a former-format program is converted on disk unless
  // writes is None. A program that cannot be read leaves the document untitled.
  TDocumentSteps Open(const QString& path, TOpenWrites writes = TOpenWrites::Convert);
  const TOpenedParts& Opened() const { return Parts; }
  // Reads a program and its user strings as Open does, without writing anything, and leaves the
  // document untitled: a save goes to a file of its own and the one read stays as it is.
  TDocumentSteps OpenCopy(const QString& path);
  // Writes both files under the current names; Modified is cleared once both are written.
  TDocumentSteps Save(const QString& source, const QString& userStrings);
  // Takes over the new names (both together, so that a later Save after a failed one writes
  // beside the new program), then saves.
  TDocumentSteps SaveAs(const QString& path, const QString& source, const QString& userStrings);

  // Before a Save: the question to ask when a file of the document is no longer the one it read
  // or wrote (another program or window changed it); empty when both are as they were.
  QString ChangedOnDiskQuestion() const;

  // The hidden files that saves cut off left beside the files of the document, found at Open.
  const QList<TLeftoverFile>& LeftoverFilesFound() const { return Leftovers; }
  // What they are: the hidden file and its file, each with its time and size, plainly said when
  // the hidden file is the shorter or the older; and what Open, Delete and Keep do with one.
  static QString LeftoverQuestion(const TLeftoverFile& leftover);
  // Opens a hidden file's text as a new untitled program (the user strings or the program shown
  // stay beside it), so that its file is never replaced by it unasked; the hidden file is deleted
  // once that program is saved.
  TDocumentSteps OpenLeftover(const TLeftoverFile& leftover);
  // Opens a recovery an earlier session kept as a program file of its own (and its user strings)
  // as a new untitled program; both files are deleted once it is saved.
  TDocumentSteps OpenRecovery(const QString& path);
  // Deletes it now; the message when that failed.
  static QString DeleteLeftover(const TLeftoverFile& leftover);

  // Keeps unsaved texts when the program is ended from outside: each text that differs from its
  // file goes to a hidden file beside it, which the next Open offers; an untitled program becomes
  // a program file of its own in untitledFolder, under a name of its own. Where that folder takes
  // no new file, both texts go to a program file of their own in fallbackFolder, which the next
  // start offers. What was kept where, or why not, a line each; *lost when nothing could be kept.
  QStringList KeepForRecovery(const QString& source, const QString& userStrings, const QString& untitledFolder,
                              const QString& fallbackFolder = {}, bool* lost = nullptr) const;

  // The question to ask before saving under a name that Open takes for a companion of another
  // program; empty for any other name.
  static QString CompanionNameWarning(const QString& path);

 private:
  void Show(TDocumentStep::TKind kind, const QString& text = {});
  void ShowUnread(const QString& text, const QString& cause);
  bool ShowFileText(TDocumentStep::TKind kind, const QString& path);
  void BecomeUntitledCopy(const QStringList& removeOnSave);
  void LeaveUntitled();
  void Forget();
  void Stamp();
  void ReadDocument(const QString& path);
  void TellOtherNames(const QString& path, int otherNames, bool& told);
  void RemoveAdopted();
  static bool KeepIfChanged(const QString& path, const QString& text, QStringList& said);
  static bool KeepInFallback(const QString& folder, const QString& stem, const QString& source,
                             const QString& userStrings, QStringList& said);
  bool OpenSource(const QStringList& program);
  bool ReadFormerComments(const QStringList& program, QStringList& comments);
  void RemoveFormerComments();
  QString RewriteProgramFile(const QString& source);
  bool ConvertFormerVariables();
  void LoadUserStrings();
  void TellCaseVariants();
  bool ReadUserStrings(QStringList& userStrings);
  QString WriteUserStrings(const QString& text, QString& notCarried);
  void TellNotCarried(const QString& path, const QString& notCarried);

  QString ProgramPath;       // the program file as the file dialog gave it
  QString UserStringsPath;   // its user-string companion
  QString OldCommentsPath;   // its former comment companion (used only during Open)
  QString OldVariablesPath;  // its former variable-name companion (used only during Open)
  bool IsModified = false;
  bool StringsUnread = false;
  bool Converting = true;  // this Open writes its conversion to disk
  TDocumentSteps Steps;    // what the operation under way has to show
  TOpenedParts Parts;
  TFileStamp ProgramStamp;          // the program file as last read or written here
  TFileStamp StringsStamp;          // the user-string file as last read or written here
  QList<TLeftoverFile> Leftovers;   // found at Open
  QStringList Adopted;              // hidden files whose text was opened, deleted at the next save
  bool LinksTold = false;           // the other names of the program file were said at a Save
  bool StringsLinksTold = false;    // and those of the user-string file
};
