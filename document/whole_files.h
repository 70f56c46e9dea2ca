#pragma once
// Whole files read and written so that no program is ever lost: a file is read only when it is
// a regular file of a sane size, and a file is replaced only once its new content is safely
// stored beside it. Every routine returns the message to show, or an empty text when it
// succeeded; a message names the path on its first line and says why on its second.

#include <QByteArray>
#include <QString>

// The largest file the program reads: far beyond any program, small enough to hold in memory.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// What a path names before anything is read from it.
enum class TFileKind {
  Missing,  // nothing of that name (a link to nothing counts as nothing)
  Regular,  // a regular file, directly or through links
  Other,    // a folder, a named pipe, a device or a socket
};
TFileKind KindOfFile(const QString& path);

// Reads a whole regular file of at most MaxFileSize bytes. A named pipe or a device is never
// opened for reading, so the call cannot hang or grow without end.
// On failure "Cannot open file <path>" and the reason.
QString ReadWholeFile(const QString& path, QByteArray& bytes);

// Reads all of an open input of any kind (a pipe, a terminal, a file) up to MaxFileSize bytes:
// one that goes on beyond is given up as soon as it passes the limit. On failure the reason, one
// sentence, without the input's name.
QString ReadWholeInput(int fd, QByteArray& bytes);

// Replaces a whole file: the bytes go to a new file beside it, reach the disk, and then take the
// old file's place in one step, so that a full disk, a kill or a crash at any point leaves either
// the old file or the new one. The new file keeps the old one's permissions and, where the system
// allows, its owner and group. A symbolic link stays a link: the file it leads to is replaced. A
// file with further hard links is replaced under this name only; its other names keep the
// previous content. Nothing is ever written over in place: a read-only file, or one in a folder
// that takes no new files, is refused and left as it was.
// The old file's extended attributes and POSIX ACL go over to the new file too; those that could not
// are said in *notCarried (the file is written all the same).
// On failure "Cannot create file <path>" and the reason.
QString WriteWholeFile(const QString& path, const QByteArray& bytes, QString* notCarried = nullptr);

// The hidden file a replacement writes first is this prefix (the folder, a dot, the file's name cut
// to fit, a dot) followed by six random letters and digits; target is the file a link leads to.
QString HiddenFilePrefix(const QString& target);
constexpr int HiddenFileRandomLength = 6;

// Keeps bytes in a new hidden file beside path, named as a cut-off save's would be (so that Open
// offers it), on the disk before it returns; path itself is left alone. kept is its name.
QString KeepBeside(const QString& path, const QByteArray& bytes, QString& kept);

// Writes bytes as a file that did not exist before (never one that another program or window
// made meanwhile): *taken is set, and nothing written, when the name is there already. The file
// is on the disk before it returns.
QString WriteNewFile(const QString& path, const QByteArray& bytes, bool* taken = nullptr);

// The file a path finally names: symbolic links are followed, so that a link itself stays.
QString FinalTarget(const QString& path);

// A write beyond a file-size limit (ulimit -f, a quota) then fails with "File too large", which
// the writer reports, instead of the signal that would end the program with its unsaved text.
// Called once at the start of each program.
void IgnoreFileSizeSignal();

// The two messages with the reason on a second line.
QString CannotOpen(const QString& path, const QString& reason);
QString CannotCreate(const QString& path, const QString& reason);
