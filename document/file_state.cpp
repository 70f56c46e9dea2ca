#include "document/file_state.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "document/document_files.h"
#include "document/whole_files.h"

namespace {

bool StatOf(const QString& path, struct stat& status) {
  return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

QByteArray DigestOf(const QString& path) {
  QByteArray bytes;
  if (!ReadWholeFile(path, bytes).isEmpty()) return {};
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

bool IsRandomPart(QStringView part) {
  if (part.size() != HiddenFileRandomLength) return false;
  for (QChar c : part)
    if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
  return true;
}

}  // namespace

TFileStamp StampOfFile(const QString& path) {
  struct stat status;
  if (!StatOf(path, status) || !S_ISREG(status.st_mode)) return {};
  return {true, DigestOf(path)};
}

bool ChangedSince(const TFileStamp& stamp, const QString& path) {
  struct stat status;
  if (!StatOf(path, status) || !S_ISREG(status.st_mode)) return false;
  return !stamp.Exists || DigestOf(path) != stamp.Digest;
}

QList<TLeftoverFile> LeftoverFiles(const QString& path) {
  const QString target = FinalTarget(path);
  const QString prefix = HiddenFilePrefix(target);
  const QFileInfo prefixInfo(prefix + "x");
  const QString start = prefixInfo.fileName().chopped(1);
  QList<TLeftoverFile> found;
  const QDir folder = prefixInfo.absoluteDir();
  for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
    const QString name = entry.fileName();
    if (!name.startsWith(start) || !IsRandomPart(QStringView(name).mid(start.size()))) continue;
    found.append({entry.absoluteFilePath(), target, entry.lastModified(), entry.size()});
  }
  return found;
}

int OtherNamesOf(const QString& path) {
  struct stat status;
  if (!StatOf(path, status) || !S_ISREG(status.st_mode)) return 0;
  return int(status.st_nlink) - 1;
}

QStringList CompanionCaseVariants(const QString& programFileName, char16_t letter) {
  const QString exact = CompanionFileName(programFileName, letter);
  if (exact.isEmpty() || KindOfFile(exact) != TFileKind::Missing) return {};
  const QFileInfo info(exact);
  QStringList variants;
  for (const QString& name : info.absoluteDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name))
    if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) variants << QFileInfo(info.path(), name).filePath();
  return variants;
}

QString CompanionOnDisk(const QString& programFileName, char16_t letter) {
  const QString exact = CompanionFileName(programFileName, letter);
  const QStringList variants = CompanionCaseVariants(programFileName, letter);
  return variants.size() == 1 ? variants.first() : exact;
}
