#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "document/document_files.h"
#include "window/form_edit_program.h"

namespace {

const QString Caption = QStringLiteral("Kelvaro Version 2.0");
const QString TitledCaption = Caption + QStringLiteral(" # ");

// Puts text into an editor only when it changes, so that loading nothing leaves Modified alone.
void Load(QPlainTextEdit* editor, const QString& text) {
  if (TFormEditProgram::EditorText(editor) != text) editor->setPlainText(text);
}

// What Open would take a file of this name for, said before it is saved under it.
QString CompanionNameWarning(const QString& path) {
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

// A save dialog whose path must exist: a name in a folder that is not there is refused in the
// dialog, which stays open.
class TFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void accept() override {
    const QStringList chosen = selectedFiles();
    if (acceptMode() == AcceptSave && !chosen.isEmpty() && !QFileInfo(chosen.first()).dir().exists()) {
      QMessageBox::warning(this, windowTitle(), QString("%1\nThe path does not exist.").arg(chosen.first()));
      return;
    }
    QFileDialog::accept();
  }
};

}  // namespace

QString TFormEditProgram::RunFileDialog(const TFileDialogSetup& setup, QString& lastChosen) {
  TFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(setup.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(setup.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(setup.Filter);
  dialog.setDefaultSuffix(setup.DefaultSuffix);
  if (!lastChosen.isEmpty()) dialog.selectFile(lastChosen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  lastChosen = dialog.selectedFiles().first();
  return lastChosen;
}

void TFormEditProgram::ShowFileError(const QString& message) { ReportApplicationError(message); }

// Cancel, like a Save As dialog cancelled after Yes, keeps the text and the document as they were.
bool TFormEditProgram::AskToSave() {
  if (!Modified) return true;
  QMessageBox box(QMessageBox::Question, "Confirm", "Do you want to save changes?",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setEscapeButton(QMessageBox::Cancel);
  const int answer = box.exec();
  if (answer == QMessageBox::No) return true;
  return answer == QMessageBox::Yes && SaveDocument();
}

void TFormEditProgram::New1Click() {
  if (!AskToSave()) return;
  Memo1->clear();
  // A print or export that is running works in the scratch buffer until it ends.
  if (!PrintBusy && !RtfExportBusy) RichEdit1->clear();
  ProgramFileName.clear();
  UserStringsFileName.clear();
  OldVariablesFileName.clear();
  OldCommentsFileName.clear();
  UserStringsUnread = false;
  Memo2->clear();
  Modified = false;
  Checker.Program.CommandCount = 0;
  setWindowTitle(TitledCaption);
  Memo1->setFocus();
}

void TFormEditProgram::Save1Click() { SaveDocument(); }

void TFormEditProgram::SaveAs1Click() { SaveDocumentAs(); }

bool TFormEditProgram::SaveDocument() {
  if (ProgramFileName.isEmpty()) return SaveDocumentAs();
  if (!WriteDocument()) return false;
  Memo1->setFocus();
  return true;
}

bool TFormEditProgram::SaveDocumentAs() {
  const QString path = RunFileDialog(SaveDialog1, SaveDialog1FileName);
  if (path.isEmpty() || !CompanionNameAccepted(path)) return false;
  // Both names change together: a later Save after a failed one writes the user strings beside
  // the new program file, never beside the old one.
  ProgramFileName = path;
  const QString userStrings = CompanionFileName(path, UserStringsLetter);
  if (userStrings != UserStringsFileName) UserStringsUnread = false;
  UserStringsFileName = userStrings;
  setWindowTitle(TitledCaption + path);
  return WriteDocument();
}

// A name ending in a companion letter is one that Open takes for a companion of another program
// (named like it up to the last letter), so the user decides knowing it.
bool TFormEditProgram::CompanionNameAccepted(const QString& path) {
  const QString warning = CompanionNameWarning(path);
  if (warning.isEmpty()) return true;
  QMessageBox box(QMessageBox::Question, "Confirm", warning, QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

// Save keeps the checked command list: the text did not change, so "Checked" still holds and a
// Send right after the save sends what was checked.
bool TFormEditProgram::WriteDocument() {
  if (QString error = WriteTextFile(ProgramFileName, EditorText(Memo1)); !error.isEmpty()) {
    ShowFileError(error);
    return false;
  }
  if (QString error = WriteUserStrings(EditorText(Memo2)); !error.isEmpty()) {
    ShowFileError(error);
    return false;
  }
  Modified = false;
  return true;
}

// A program file whose name ends in "N" has no user-string companion of its own: its user
// strings would overwrite the program itself. A user-string file that could not be read at Open
// is never written over: its strings are not in Memo2. In both cases an empty Memo2 is simply not
// written and any other text is refused.
QString TFormEditProgram::WriteUserStrings(const QString& text) {
  const bool ownName = CompanionIsProgramFile(ProgramFileName, UserStringsLetter);
  if (!ownName && !UserStringsUnread) return WriteTextFile(UserStringsFileName, text);
  if (text.isEmpty()) return {};
  if (ownName)
    return CannotCreate(CompanionFileName(ProgramFileName, UserStringsLetter),
                        "The user strings of a program file whose name ends in \"N\" would overwrite the program "
                        "file itself. Save the program under another name.");
  return CannotCreate(UserStringsFileName,
                      "This file could not be read when the program was opened, so it is not written over. "
                      "Save the program under another name with Save As to keep these user strings.");
}

void TFormEditProgram::Open1Click() {
  if (!AskToSave()) return;
  const QString path = RunFileDialog(OpenDialog1, OpenDialog1FileName);
  if (path.isEmpty()) return;
  OpenProgramFile(path);
}

void TFormEditProgram::OpenProgramFile(const QString& path) {
  Memo1->clear();
  Memo2->clear();
  Memo3->clear();
  Memo4->clear();
  QCoreApplication::processEvents();
  Modified = false;
  Checker.Program.CommandCount = 0;
  ProgramFileName = path;
  UserStringsUnread = false;
  setWindowTitle(TitledCaption + path);
  OpenProgram(path);
}

void TFormEditProgram::OpenProgram(const QString& path) {
  QStringList program;
  if (QString error = ReadLinesFile(path, program); !error.isEmpty()) {
    LeaveUnreadDocument();
    ShowFileError(error);
    return;
  }
  Load(Memo4, EditorTextOfLines(program));
  // The companions are named at once, so that after any failure below a Save writes the user
  // strings beside this program and never beside the one open before.
  OldVariablesFileName = CompanionFileName(path, OldVariablesLetter);
  UserStringsFileName = CompanionFileName(path, UserStringsLetter);
  // A program file that could not be rewritten is not converted further, but its user strings are
  // still loaded: a later Save would otherwise put the emptied Memo2 over them.
  if (OpenSource(path, program) && !ConvertFormerVariables()) return;
  LoadUserStrings();
}

// The file that could not be read is not the document: it is left untitled, so that no Save can
// put the emptied editors in its place.
void TFormEditProgram::LeaveUnreadDocument() {
  ProgramFileName.clear();
  UserStringsFileName.clear();
  OldCommentsFileName.clear();
  OldVariablesFileName.clear();
  setWindowTitle(TitledCaption);
}

// The source: the former comments as one block on top, then the program; the program file is
// rewritten at once. The comment companion goes only once its text is safe in the program file.
bool TFormEditProgram::OpenSource(const QString& path, const QStringList& program) {
  OldCommentsFileName = CompanionFileName(path, OldCommentsLetter);
  QStringList comments;
  const bool former = ReadFormerComments(program, comments);
  if (former) {
    Modified = true;
    Load(Memo3, EditorTextOfLines(comments));
  } else {
    Memo1->setFocus();
  }
  const QString source = EditorTextOfLines(former ? SourceWithFormerComments(comments, program) : program);
  Load(Memo1, source);
  if (QString error = RewriteProgramFile(path, source); !error.isEmpty()) {
    if (former)
      error += QString("\nThe former comments of %1 are shown on top of the program; %1 is kept.").arg(OldCommentsFileName);
    ShowFileError(error);
    return false;
  }
  if (former) RemoveFormerComments();
  return true;
}

// The former comment companion, when there is one to put on top: a file of that name that holds
// RCX Code is a program of its own, and one that cannot be read is left as it is, and said so.
bool TFormEditProgram::ReadFormerComments(const QStringList& program, QStringList& comments) {
  if (CompanionIsProgramFile(ProgramFileName, OldCommentsLetter) ||
      KindOfFile(OldCommentsFileName) == TFileKind::Missing)
    return false;
  if (QString error = ReadLinesFile(OldCommentsFileName, comments); !error.isEmpty()) {
    ShowFileError(error + "\nThe former comments in it are not put on top of the program, and it is left as it is.");
    return false;
  }
  if (!IsFormerCommentFile(comments)) return false;
  if (!BeginsWithComment(program)) return true;
  ShowFileError(QString("The former comment file %1 is still there.\nThe program already begins with a comment, so "
                        "the comments were put on top of it before; they are not added again. Delete %1 once it "
                        "is no longer needed.")
                    .arg(OldCommentsFileName));
  return false;
}

// Its comments are safe in the program file now; one that cannot be deleted is said so, and the
// program beginning with their block keeps them from being added a second time.
void TFormEditProgram::RemoveFormerComments() {
  QFile companion(OldCommentsFileName);
  if (!companion.remove())
    ShowFileError(QString("The former comment file %1 could not be deleted (%2).\nIts comments are now on top of the "
                          "program, and they are not added again while the program begins with a comment.")
                      .arg(OldCommentsFileName, companion.errorString()));
  Memo3->clear();
}

// A file that already holds exactly these bytes is left as it is, so that a read-only program of
// this version still opens with its user strings.
QString TFormEditProgram::RewriteProgramFile(const QString& path, const QString& source) {
  QByteArray bytes;
  if (ReadWholeFile(path, bytes).isEmpty() && bytes == FileBytesOfText(source)) return {};
  return WriteTextFile(path, source);
}

// The former variable names become "#Define(" lines after the user strings already there, and
// the companion goes only once they are safe in the user-string file. False when the open goes no
// further: Memo2 then holds the user strings already, or they cannot be read.
bool TFormEditProgram::ConvertFormerVariables() {
  if (CompanionIsProgramFile(ProgramFileName, OldVariablesLetter) ||
      CompanionIsProgramFile(ProgramFileName, UserStringsLetter) ||
      KindOfFile(OldVariablesFileName) == TFileKind::Missing)
    return true;
  QStringList names;
  // An unreadable companion stays for a later open; the user strings are loaded as they are.
  if (QString error = ReadLinesFile(OldVariablesFileName, names); !error.isEmpty()) {
    ShowFileError(error + "\nThe former variable names in it are not converted, and it is left as it is.");
    return true;
  }
  if (!IsFormerVariableList(names)) return true;  // a program of its own
  Modified = true;
  XVariableNames->clear();
  XVariableNames->addItems(names);
  QStringList userStrings;
  if (!ReadUserStrings(userStrings)) return false;
  // A definition already there (a companion whose deletion failed before) is not added twice.
  for (const QString& definition : FormerVariableDefinitions(names))
    if (!userStrings.contains(definition)) userStrings.append(definition);
  const QString text = EditorTextOfLines(userStrings);
  Load(Memo2, text);
  if (QString error = WriteTextFile(UserStringsFileName, text); !error.isEmpty()) {
    ShowFileError(error);
    return false;
  }
  QFile::remove(OldVariablesFileName);
  return true;
}

// A missing user-string file is no error; one that is there but cannot be read is reported.
void TFormEditProgram::LoadUserStrings() {
  QStringList userStrings;
  if (CompanionIsProgramFile(ProgramFileName, UserStringsLetter) ||
      KindOfFile(UserStringsFileName) == TFileKind::Missing) {
    Memo1->setFocus();
    return;
  }
  if (ReadUserStrings(userStrings)) Load(Memo2, EditorTextOfLines(userStrings));
}

// The user strings of the program: none when there is no such file. One that is there but cannot
// be read is reported and marked, so that no Save writes the emptied Memo2 over it.
bool TFormEditProgram::ReadUserStrings(QStringList& userStrings) {
  if (KindOfFile(UserStringsFileName) == TFileKind::Missing) return true;
  if (QString error = ReadLinesFile(UserStringsFileName, userStrings); !error.isEmpty()) {
    UserStringsUnread = true;
    Memo1->setFocus();
    ShowFileError(error + "\nThe user strings in it are not loaded, and Save leaves the file as it is.");
    return false;
  }
  return true;
}
