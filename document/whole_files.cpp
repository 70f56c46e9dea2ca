#include "document/whole_files.h"

#include "document/file_attributes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <utility>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString TooLargeReason() {
  return QString("It is larger than %1 MB, far more than any program; it is not read.").arg(MaxFileSize >> 20);
}

QString KindName(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Closes a descriptor on every way out.
struct TDescriptor {
  int Fd = -1;
  ~TDescriptor() {
    if (Fd >= 0) ::close(Fd);
  }
};

// A read-only file keeps its contents: replacing it beside would succeed even where writing it
// would not (and always for the administrator), so the permission bits decide.
bool IsReadOnly(const QByteArray& name, const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(name.constData(), W_OK) != 0;
}

bool WriteAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += written;
  }
  return true;
}

// The new file takes the old one's permissions, owner and group; an owner the system does not
// let this user give away stays this user, and then the group is tried alone.
void TakeOverAttributes(int fd, const struct stat* old) {
  if (!old) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return;
  }
  if (::fchown(fd, old->st_uid, old->st_gid) != 0 && ::fchown(fd, uid_t(-1), old->st_gid) != 0) {
    // Neither is allowed: the new file stays this user's, in this user's group.
  }
  ::fchmod(fd, old->st_mode & 07777);
}

QString CannotReplace(const QString& path, int error, const QString& what) {
  const QString kept = QFileInfo::exists(path) ? " The file was left as it was." : QString();
  if (error == ENOSPC || error == EDQUOT)
    return CannotCreate(path, "The disk is full (" + SystemReason(error) + ")." + kept);
  if (error == EFBIG)
    return CannotCreate(path, "The file is larger than this system lets it grow (" + SystemReason(error) + ")." + kept);
  return CannotCreate(path, what + " (" + SystemReason(error) + ")." + kept);
}

// The bytes reach the disk; a file system that cannot be asked to (it says so) is taken at its word.
bool Sync(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP; }

// A hidden file's name for mkstemp, beside the target: the random part still to be filled in.
QByteArray HiddenFilePattern(const QString& target) {
  return QFile::encodeName(HiddenFilePrefix(target)) + QByteArray(HiddenFileRandomLength, 'X');
}

// The new content in a file of its own beside the target, on the disk before it takes the
// target's place; the file beside is removed on every failure.
QString WriteBeside(const QString& path, const QString& target, const QByteArray& bytes, const struct stat* old,
                    QString* notCarried) {
  const QFileInfo info(target);
  QByteArray pattern = HiddenFilePattern(target);
  TDescriptor file{::mkstemp(pattern.data())};
  if (file.Fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
      return CannotCreate(path, "The folder " + info.absolutePath() + " does not exist.");
    if (error == ENOSPC || error == EDQUOT) return CannotReplace(path, error, {});
    if (error == ENAMETOOLONG)
      return CannotCreate(path, "The path is too long for this system (" + SystemReason(error) + ").");
    return CannotCreate(path,
                        "The folder " + info.absolutePath() + " takes no new files (" + SystemReason(error) +
                            "), so the file cannot be replaced safely." +
                            (old ? " It was left as it was; save the program in another folder with Save As." : ""));
  }
  TakeOverAttributes(file.Fd, old);
  if (old && notCarried) *notCarried = CarryOverExtendedAttributes(target, file.Fd);
  const bool written = WriteAll(file.Fd, bytes) && Sync(file.Fd);
  int error = errno;
  const bool closed = ::close(std::exchange(file.Fd, -1)) == 0;
  if (written && !closed) error = errno;
  if (written && closed) {
    if (::rename(pattern.constData(), QFile::encodeName(target).constData()) == 0) return {};
    error = errno;
  }
  ::unlink(pattern.constData());
  return CannotReplace(path, error,
                       written && closed ? "The new file could not take the old one's place" : "Writing failed");
}

// The folder's own record of the new name reaches the disk too.
void SyncFolder(const QString& target) {
  TDescriptor folder{
      ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.Fd >= 0) ::fsync(folder.Fd);
}

}  // namespace

// Named after the file, so that one left by a crash is recognised, and cut at a whole character so
// that the name with its six random letters stays within the system's limit in bytes.
QString HiddenFilePrefix(const QString& target) {
  const QFileInfo info(target);
  constexpr qsizetype room = NAME_MAX - 1 - 1 - HiddenFileRandomLength;  // the dots before and after
  QString name = info.fileName();
  while (QFile::encodeName(name).size() > room) name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
  return info.absolutePath() + "/." + name + '.';
}

// The file a path finally names: symbolic links are followed, so that the link itself stays.
QString FinalTarget(const QString& path) {
  QString current = QFileInfo(path).absoluteFilePath();
  for (int hops = 0; hops < 40; ++hops) {
    QFileInfo info(current);
    if (!info.isSymLink()) return current;
    const QByteArray name = QFile::encodeName(current);
    char target[4096];
    const ssize_t length = ::readlink(name.constData(), target, sizeof target - 1);
    if (length < 0) return current;
    const QString next = QFile::decodeName(QByteArray(target, int(length)));
    current = QDir::cleanPath(QDir::isAbsolutePath(next) ? next : info.absolutePath() + u'/' + next);
  }
  return current;
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

QString CannotOpen(const QString& path, const QString& reason) {
  return QString("Cannot open file %1").arg(path) + (reason.isEmpty() ? QString() : u'\n' + reason);
}

QString CannotCreate(const QString& path, const QString& reason) {
  return QString("Cannot create file %1").arg(path) + (reason.isEmpty() ? QString() : u'\n' + reason);
}

TFileKind KindOfFile(const QString& path) {
  struct stat status;
  const QByteArray name = QFile::encodeName(path);
  if (::stat(name.constData(), &status) != 0) {
    // A link whose file is gone names nothing; anything else that cannot be looked at is there.
    if (errno == ENOENT || errno == ENOTDIR) return TFileKind::Missing;
    return TFileKind::Other;
  }
  return S_ISREG(status.st_mode) ? TFileKind::Regular : TFileKind::Other;
}

QString ReadWholeFile(const QString& path, QByteArray& bytes) {
  // Without waiting: a named pipe with no writer would block the open for good.
  TDescriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.Fd < 0) return CannotOpen(path, SystemReason(errno) + '.');
  struct stat status;
  if (::fstat(file.Fd, &status) != 0) return CannotOpen(path, SystemReason(errno) + '.');
  if (!S_ISREG(status.st_mode))
    return CannotOpen(path, "It is " + KindName(status.st_mode) + ", not a regular file; it is not read.");
  if (status.st_size > MaxFileSize) return CannotOpen(path, TooLargeReason());
  ::fcntl(file.Fd, F_SETFL, ::fcntl(file.Fd, F_GETFL) & ~O_NONBLOCK);
  QByteArray read(qsizetype(status.st_size) + 1, Qt::Uninitialized);
  qsizetype size = 0;
  for (;;) {
    if (size == read.size()) {
      if (size > MaxFileSize) return CannotOpen(path, TooLargeReason());  // it grew while being read
      read.resize(std::min<qsizetype>(size * 2 + 4096, MaxFileSize + 1));
    }
    const ssize_t got = ::read(file.Fd, read.data() + size, size_t(read.size() - size));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return CannotOpen(path, SystemReason(errno) + '.');
    if (got == 0) break;
    size += got;
  }
  read.truncate(size);
  bytes = std::move(read);
  return {};
}

QString ReadWholeInput(int fd, QByteArray& bytes) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return SystemReason(errno) + '.';
  if (S_ISDIR(status.st_mode)) return "It is a folder, not a program.";
  constexpr qsizetype chunk = 1 << 16;
  QByteArray read;
  for (;;) {
    if (read.size() > MaxFileSize) return TooLargeReason();
    const qsizetype size = read.size();
    read.resize(size + chunk);
    const ssize_t got = ::read(fd, read.data() + size, size_t(chunk));
    read.truncate(size + std::max<ssize_t>(got, 0));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SystemReason(errno) + '.';
    if (got == 0) break;
  }
  bytes = std::move(read);
  return {};
}

QString KeepBeside(const QString& path, const QByteArray& bytes, QString& kept) {
  QByteArray pattern = HiddenFilePattern(FinalTarget(path));
  TDescriptor file{::mkstemp(pattern.data())};
  if (file.Fd < 0) return CannotCreate(QFile::decodeName(pattern), SystemReason(errno) + '.');
  if (!WriteAll(file.Fd, bytes) || !Sync(file.Fd)) {
    const int error = errno;
    ::unlink(pattern.constData());
    return CannotCreate(QFile::decodeName(pattern), SystemReason(error) + '.');
  }
  kept = QFile::decodeName(pattern);
  return {};
}

QString WriteNewFile(const QString& path, const QByteArray& bytes, bool* taken) {
  const QByteArray name = QFile::encodeName(path);
  TDescriptor file{::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
  if (taken) *taken = file.Fd < 0 && errno == EEXIST;
  if (file.Fd < 0) return CannotReplace(path, errno, "The folder takes no new file");
  if (!WriteAll(file.Fd, bytes) || !Sync(file.Fd)) {
    const int error = errno;
    ::unlink(name.constData());
    return CannotReplace(path, error, "Writing failed");
  }
  return {};
}

QString WriteWholeFile(const QString& path, const QByteArray& bytes, QString* notCarried) {
  if (path.isEmpty()) return CannotCreate(path, "There is no file name.");
  const QString target = FinalTarget(path);
  const QByteArray name = QFile::encodeName(target);
  struct stat old;
  const bool exists = ::stat(name.constData(), &old) == 0;
  // A name that cannot be looked at (a loop of links, a folder without access) is not written.
  if (!exists && errno != ENOENT) return CannotCreate(path, SystemReason(errno) + '.');
  if (exists && !S_ISREG(old.st_mode))
    return CannotCreate(path, "It is " + KindName(old.st_mode) + ", not a regular file.");
  if (exists && IsReadOnly(name, old)) return CannotCreate(path, "The file is read-only; it was left as it was.");
  if (QString error = WriteBeside(path, target, bytes, exists ? &old : nullptr, notCarried); !error.isEmpty())
    return error;
  SyncFolder(target);
  return {};
}
