// The hidden files and recoveries an earlier session left, offered back as untitled programs.
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "document/document_files.h"
#include "document/program_document.h"
#include "document/recovery.h"
#include "document/whole_files.h"

using TKind = TDocumentStep::TKind;

namespace {

QString TimeText(const QDateTime& time) { return QLocale::c().toString(time, "yyyy-MM-dd HH:mm:ss"); }

// What the hidden file is beside its file: plainly said when it holds less or is older, since
// opening such a file in the program's place would lose what the program holds.
// The file is named by its name alone after the first line, so that the box fits a small screen.
QString Comparison(const TLeftoverFile& leftover, const QFileInfo& of) {
  if (!of.exists()) return QString("%1 is not there any more.").arg(of.fileName());
  QStringList said;
  if (leftover.Size < of.size())
    said << QString("The hidden file is shorter than %1: it may be only the part of a save that was written before it "
                    "was cut off.").arg(of.fileName());
  if (leftover.Written < of.lastModified())
    said << QString("The hidden file is older than %1, which was written after it.").arg(of.fileName());
  return said.join('\n');
}

}  // namespace

QString TProgramDocument::LeftoverQuestion(const TLeftoverFile& leftover) {
  const QFileInfo of(leftover.Of);
  QString question = QString("The hidden file %1 beside %2 holds text that was not saved: a save that did not end "
                             "left it, or Kelvaro kept it there when it was ended before saving.\n"
                             "Hidden file: written on %3, %4 bytes.\n")
                         .arg(leftover.Path, leftover.Of, TimeText(leftover.Written))
                         .arg(leftover.Size);
  if (of.exists())
    question +=
        QString("%1: written on %2, %3 bytes.\n").arg(of.fileName(), TimeText(of.lastModified())).arg(of.size());
  const QString comparison = Comparison(leftover, of);
  if (!comparison.isEmpty()) question += comparison + '\n';
  if (FileIsMarkedUtf8(leftover.Path)) question += Utf8RecoveryNote("The hidden file") + '\n';
  return question + QString("\nOpen: its text is opened as a new untitled program, and %1 is left as it is; the "
                            "hidden file is deleted once that program is saved.\nDelete: it is deleted now.\n"
                            "Keep: it is left as it is.")
                        .arg(of.fileName());
}

TDocumentSteps TProgramDocument::OpenLeftover(const TLeftoverFile& leftover) {
  Steps.clear();
  if (ShowFileText(leftover.OfUserStrings ? TKind::UserStrings : TKind::Source, leftover.Path))
    BecomeUntitledCopy({leftover.Path});
  return Steps;
}

TDocumentSteps TProgramDocument::OpenRecovery(const QString& path) {
  Steps.clear();
  const QString strings = CompanionFileName(path, UserStringsLetter);
  if (!ShowFileText(TKind::Source, path)) return Steps;
  if (KindOfFile(strings) == TFileKind::Missing)
    Show(TKind::UserStrings, {});
  else if (!ShowFileText(TKind::UserStrings, strings))
    return Steps;
  Show(TKind::FocusSource);
  Adopted.clear();  // a recovery opened before is no longer in the editor: it stays for a later start
  BecomeUntitledCopy({path, strings});
  return Steps;
}

bool TProgramDocument::ShowFileText(TKind kind, const QString& path) {
  QStringList lines;
  if (QString error = ReadEditableLines(path, lines); !error.isEmpty()) {
    Show(TKind::Error, error);
    return false;
  }
  Show(kind, EditorTextOfLines(lines));
  if (FileIsMarkedUtf8(path)) Show(TKind::Notice, Utf8RecoveryNote(path));
  return true;
}

// An untitled program whose first Save asks for a name: no file of the document is written over
// by a text that was never saved there.
void TProgramDocument::BecomeUntitledCopy(const QStringList& removeOnSave) {
  const QStringList adopted = Adopted + removeOnSave;  // those of hidden files opened before stay too
  LeaveUntitled();
  StringsUnread = false;
  Forget();
  IsModified = true;
  Adopted = adopted;
}

QString TProgramDocument::DeleteLeftover(const TLeftoverFile& leftover) {
  QFile file(leftover.Path);
  if (file.remove()) return {};
  return QString("The hidden file %1 could not be deleted (%2).").arg(leftover.Path, file.errorString());
}
