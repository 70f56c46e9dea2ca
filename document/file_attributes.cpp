#include "document/file_attributes.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace {

// The attribute names of a file, each ended by a NUL; empty when it has none or cannot be asked.
QByteArray NamesOf(const QByteArray& path) {
  for (;;) {
    const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
    if (size <= 0) return {};
    QByteArray names(qsizetype(size), '\0');
    const ssize_t got = ::listxattr(path.constData(), names.data(), size_t(size));
    if (got >= 0) return names.left(qsizetype(got));
    if (errno != ERANGE) return {};  // ERANGE: it grew meanwhile, ask again
  }
}

// One attribute from the old file to the new one; the reason when that failed.
QString CopyOne(const QByteArray& path, const char* name, int fd) {
  const ssize_t size = ::getxattr(path.constData(), name, nullptr, 0);
  if (size < 0) return QString::fromLocal8Bit(std::strerror(errno));
  QByteArray value(qsizetype(size), '\0');
  const ssize_t got = ::getxattr(path.constData(), name, value.data(), size_t(size));
  if (got < 0) return QString::fromLocal8Bit(std::strerror(errno));
  if (::fsetxattr(fd, name, value.constData(), size_t(got), 0) != 0)
    return QString::fromLocal8Bit(std::strerror(errno));
  return {};
}

}  // namespace

QString CarryOverExtendedAttributes(const QString& path, int fd) {
  const QByteArray file = QFile::encodeName(path);
  const QByteArray names = NamesOf(file);
  QStringList lost;
  for (qsizetype at = 0; at < names.size();) {
    const char* name = names.constData() + at;
    at += qsizetype(std::strlen(name)) + 1;
    if (const QString reason = CopyOne(file, name, fd); !reason.isEmpty())
      lost << QString("%1 (%2)").arg(QString::fromLocal8Bit(name), reason);
  }
  if (lost.isEmpty()) return {};
  return QString("The new file could not be given the access rules and attributes of the old one: %1.")
      .arg(lost.join(", "));
}
