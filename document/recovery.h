#pragma once
// What a session that was ended from outside leaves for the next one: recoveries as program files
// of their own (an untitled program, or any program whose own folder took no hidden file), each
// under a name no other window or earlier recovery has, and the offer of them at the next start.
// A text that the program file's character set cannot hold is kept in UTF-8 behind a marker that
// Open reads, so that nothing typed is lost.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The program's own state folder, where recoveries go when the program's folder takes none and
// kelvaro-cli keeps its record of what it sent: $XDG_STATE_HOME/kelvaro, else ~/.local/state/kelvaro.
QString ProgramStateFolder();

// The first bytes of a file kept in UTF-8 (the byte-order mark, which no program file begins with).
constexpr char Utf8Marker[] = "\xEF\xBB\xBF";
bool IsMarkedUtf8(const QByteArray& bytes);
bool FileIsMarkedUtf8(const QString& path);

// The bytes that keep an editor's text: the program file's own (Windows-1252 with CR LF) when that
// holds every character, else UTF-8 with CR LF after Utf8Marker.
QByteArray RecoveryBytesOfText(const QString& editorText);

// What a file kept in UTF-8 is, and what to do before it can be saved as a program file; path is
// the file, or the words that name it.
QString Utf8RecoveryNote(const QString& path);

// A program and its user strings (none when strings is empty) as a new pair of files in folder,
// "<stem> <date and time>.KLX" and its companion, with " (2)", " (3)"... where either name is
// taken. kept is the program file's path.
QString KeepAsNewPair(const QString& folder, const QString& stem, const QByteArray& program, const QByteArray& strings,
                      QString& kept);

// The name an untitled program is kept under.
constexpr char UnsavedProgramStem[] = "Unsaved program";

// A recovery that an earlier session left as a program file of its own.
struct TRecoveryFile {
  QString Path;
  QDateTime Written;
  qint64 Size = 0;
  bool InStateFolder = false;  // kept there because the program's folder took no new file
};
// The untitled programs kept in the home folder, then everything kept in the state folder.
QList<TRecoveryFile> RecoveriesToOffer(const QString& homeFolder, const QString& stateFolder);

// What it is, when it was kept, and what Open, Delete and Keep do with it.
QString RecoveryQuestion(const TRecoveryFile& recovery);

// Deletes it and its user-string companion; the message when that failed.
QString DeleteRecovery(const TRecoveryFile& recovery);
