/*
 * Keeps the editors' unsaved texts on disk when the program is ended, and finds, describes and
 * deletes what was kept. A titled document's changed texts go to hidden files beside their own
 * files; an untitled one, or one for which that failed, becomes a new program file with its user
 * strings next to it. A later start knows such a pair only by its folder, its file name and the
 * marker in its first bytes, so the code that writes names and bytes and the code that looks for
 * them must change together.
 */
#include "document/recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "document/document_files.h"
#include "document/program_document.h"
#include "document/whole_files.h"

namespace {

// Bounds the search in KeepAsNewPair; when every name up to this number is taken, the error of the
// last try is returned.
constexpr int MaxNamesTried = 1000;

QString TimeText(const QDateTime& time) { return QLocale::c().toString(time, "yyyy-MM-dd HH:mm:ss"); }

// The first try carries no number: stem and time give "stem time.KLX", and the second try gives
// "stem time (2).KLX".
QString PairName(const QString& folder, const QString& stem, const QString& time, int number) {
  const QString counted = number == 1 ? QString() : QString(" (%1)").arg(number);
  return QString("%1/%2 %3%4.KLX").arg(folder, stem, time, counted);
}

// The program file, then its companion, both new; a companion's name taken by something left
// from before gives the pair up, and the next name is tried. Without user strings the name is
// still given up, since Open would take that file as the program's user strings.
QString TryPair(const QString& path, const QByteArray& program, const QByteArray& strings, bool& taken) {
  if (QString error = WriteNewFile(path, program, &taken); !error.isEmpty()) return error;
  const QString companion = CompanionFileName(path, UserStringsLetter);
  if (strings.isEmpty()) {
    taken = KindOfFile(companion) != TFileKind::Missing;
    // The program file was just written by this call, so it is taken away again; otherwise each
    // name given up would leave a stray program that the next start offers.
    if (taken) QFile::remove(path);
    return taken ? CannotCreate(companion, "The name is taken.") : QString();
  }
  const QString error = WriteNewFile(companion, strings, &taken);
  if (!error.isEmpty()) QFile::remove(path);
  return error;
}

// Must match what PairName builds from UnsavedProgramStem: the stem, a space, then the time. The
// space keeps out a file whose name merely begins with the same letters.
bool IsUnsavedProgramName(const QString& name) {
  return name.startsWith(QString(UnsavedProgramStem) + ' ') && name.endsWith(".KLX");
}

}  // namespace

// A relative XDG_STATE_HOME counts as unset, since it would otherwise depend on the folder the
// program was started in.
QString ProgramStateFolder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.local/state";
  return base + "/kelvaro";
}

bool IsMarkedUtf8(const QByteArray& bytes) { return bytes.startsWith(Utf8Marker); }

// The kind is checked before opening, because opening a pipe could block. Three bytes are enough
// only while Utf8Marker is no longer than that; a file that cannot be opened counts as unmarked.
bool FileIsMarkedUtf8(const QString& path) {
  QFile file(path);
  return KindOfFile(path) == TFileKind::Regular && file.open(QIODevice::ReadOnly) && IsMarkedUtf8(file.read(3));
}

QByteArray RecoveryBytesOfText(const QString& editorText) {
  QString unencodable;
  const QByteArray bytes = FileBytesOfText(editorText, &unencodable);
  if (unencodable.isEmpty()) return bytes;
  QString text = editorText;
  // Expects the editor's bare line feeds: "a\nb" is kept as the marker, then a, CR, LF, b.
  text.replace(u'\n', QStringLiteral("\r\n"));
  return Utf8Marker + text.toUtf8();
}

QString Utf8RecoveryNote(const QString& path) {
  return QString("%1 was kept in UTF-8, since it holds characters that a program file (Windows-1252) cannot "
                 "hold; they are shown as they were typed. Replace them before saving: Save names any that are "
                 "left, and writes the file as a program file once there are none.")
      .arg(path);
}

QString KeepAsNewPair(const QString& folder, const QString& stem, const QByteArray& program, const QByteArray& strings,
                      QString& kept) {
  if (!QDir().mkpath(folder)) return CannotCreate(folder, "The folder could not be made.");
  // Taken once, so that the names tried differ only in their number. Dots stand in for colons,
  // which Windows does not allow in file names.
  const QString time = QDateTime::currentDateTime().toString("yyyy-MM-dd HH.mm.ss");
  QString error;
  for (int number = 1; number <= MaxNamesTried; ++number) {
    const QString path = PairName(folder, stem, time, number);
    bool taken = false;
    error = TryPair(path, program, strings, taken);
    if (error.isEmpty()) {
      kept = path;
      return {};
    }
    // Only a taken name is worth another try; any other failure, such as a full disk, would meet
    // the next name too.
    if (!taken) return error;
  }
  return error;
}

QList<TRecoveryFile> RecoveriesToOffer(const QString& homeFolder, const QString& stateFolder) {
  QList<TRecoveryFile> found;
  const auto add = [&found](const QString& folder, bool inState) {
    // In the home folder only names built from the unsaved stem count, since other programs there
    // are the user's own; in the state folder every program file is offered, because a titled
    // program is kept there under its own name.
    for (const QFileInfo& entry : QDir(folder).entryInfoList({"*.KLX"}, QDir::Files, QDir::Name))
      if (inState || IsUnsavedProgramName(entry.fileName()))
        found.append({entry.absoluteFilePath(), entry.lastModified(), entry.size(), inState});
  };
  add(homeFolder, false);
  // When both are the same folder, a second pass would offer its files twice.
  if (QFileInfo(stateFolder).absoluteFilePath() != QFileInfo(homeFolder).absoluteFilePath()) add(stateFolder, true);
  return found;
}

QString RecoveryQuestion(const TRecoveryFile& recovery) {
  QString question = QString("The program %1 was kept when Kelvaro was ended before it was saved")
                         .arg(recovery.Path);
  if (recovery.InStateFolder)
    question += " (it went to Kelvaro's own state folder, since the program's folder took no new file)";
  question += QString(".\nIt was written on %1 and holds %2 bytes.").arg(TimeText(recovery.Written)).arg(recovery.Size);
  if (FileIsMarkedUtf8(recovery.Path)) question += "\n" + Utf8RecoveryNote("It");
  return question + "\n\nOpen: it is opened as a new untitled program, and deleted with its user strings once that "
                    "program is saved.\nDelete: it is deleted now, with its user strings.\n"
                    "Keep: it is left as it is, and offered again at the next start.";
}

QString DeleteRecovery(const TRecoveryFile& recovery) {
  // The program goes first: if it cannot be deleted, its user strings stay with it and the pair is
  // still whole. A missing file is no failure, as a pair may have no user strings.
  for (const QString& path : {recovery.Path, CompanionFileName(recovery.Path, UserStringsLetter)}) {
    QFile file(path);
    if (file.exists() && !file.remove())
      return QString("The file %1 could not be deleted (%2).").arg(path, file.errorString());
  }
  return {};
}

// ---- the document's unsaved texts, kept when the program is ended from outside ----

QStringList TProgramDocument::KeepForRecovery(const QString& source, const QString& userStrings,
                                              const QString& untitledFolder, const QString& fallbackFolder,
                                              bool* lost) const {
  if (lost) *lost = false;
  if (!IsModified) return {};
  QStringList said;
  if (!IsTitled()) {
    if (KeepInFallback(untitledFolder, UnsavedProgramStem, source, userStrings, said)) return said;
  } else {
    bool kept = KeepIfChanged(ProgramPath, source, said);
    // User strings that could not be read at Open are not in the editor: the file holds them still.
    if (!CompanionIsProgramFile(ProgramPath, UserStringsLetter) && !StringsUnread)
      kept = KeepIfChanged(UserStringsPath, userStrings, said) && kept;
    if (kept) return said;
  }
  const QString stem = IsTitled() ? QFileInfo(ProgramPath).completeBaseName() : QString(UnsavedProgramStem);
  // The fallback gets both texts, even if one was already kept beside its file, so that the pair
  // there is complete. Lines from the failed tries stay in said and tell why.
  if (fallbackFolder.isEmpty() || KeepInFallback(fallbackFolder, stem, source, userStrings, said)) return said;
  said << "The unsaved program could not be kept anywhere.";
  if (lost) *lost = true;
  return said;
}

bool TProgramDocument::KeepInFallback(const QString& folder, const QString& stem, const QString& source,
                                      const QString& userStrings, QStringList& said) {
  QString kept;
  // Empty user strings are passed as no bytes, which TryPair takes to mean that no companion is
  // written.
  const QByteArray strings = userStrings.isEmpty() ? QByteArray() : RecoveryBytesOfText(userStrings);
  const QString error = KeepAsNewPair(folder, stem, RecoveryBytesOfText(source), strings, kept);
  if (!error.isEmpty()) {
    said << error;
    return false;
  }
  said << "The unsaved program was kept as " + kept +
              (FileIsMarkedUtf8(kept) || IsMarkedUtf8(strings) ? " (in UTF-8)." : ".");
  return true;
}

// True means nothing is lost: the file already holds these bytes, there is nothing to keep, or the
// hidden file was written. Only the last of these adds a line to said; false comes with the error
// instead.
bool TProgramDocument::KeepIfChanged(const QString& path, const QString& text, QStringList& said) {
  const QByteArray bytes = RecoveryBytesOfText(text);
  QByteArray onDisk;
  if (ReadWholeFile(path, onDisk).isEmpty() && onDisk == bytes) return true;
  // Covers a missing file with an empty text. A text emptied by the user while its file still has
  // content goes on and is kept.
  if (onDisk.isEmpty() && bytes.isEmpty()) return true;
  QString kept;
  const QString error = KeepBeside(path, bytes, kept);
  const QString how = IsMarkedUtf8(bytes) ? " in UTF-8" : "";
  said << (error.isEmpty() ? QString("The unsaved text of %1 was kept%3 in %2; Open offers it.").arg(path, kept, how)
                           : error);
  return error.isEmpty();
}
