#pragma once
// What the program knows of its files on disk between two operations: whether a file is still
// the one it read or wrote, the hidden files a cut-off save left beside it, its other names, and
// the companion a file system that ignores letter case would have found.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A file as it was read or written: enough to tell later whether it still holds that.
struct TFileStamp {
  bool Exists = false;
  QByteArray Digest;  // of its bytes
};
TFileStamp StampOfFile(const QString& path);

// Whether a file now holds something else than when it was stamped: its bytes differ (whatever
// its size and time say: a change within the same tick keeps both), or it appeared. A file that
// is gone holds nothing to lose, and one only touched or put back with the same bytes neither.
bool ChangedSince(const TFileStamp& stamp, const QString& path);

// A hidden file a save of path began and never finished (the program was ended or the computer
// stopped while saving): it may hold the whole new text.
struct TLeftoverFile {
  QString Path;       // the hidden file
  QString Of;         // the file it was to replace
  QDateTime Written;  // when it was last written
  qint64 Size = 0;
  bool OfUserStrings = false;  // the file it was to replace is a user-string file
};
QList<TLeftoverFile> LeftoverFiles(const QString& path);

// The number of other names (hard links) of the file a path names; 0 when it has none or is missing.
int OtherNamesOf(const QString& path);

// The companion of a program file as it is on disk: its exact name when that is there or nothing
// is, else the one file whose name differs from it only in letter case (made on a system where
// the two were one file).
QString CompanionOnDisk(const QString& programFileName, char16_t letter);

// The files whose names differ from the companion's only in letter case, while the companion's
// exact name is not there; more than one means none of them is taken.
QStringList CompanionCaseVariants(const QString& programFileName, char16_t letter);
