#pragma once
// The program document driven as the window drives it, without a window: the two editors' texts
// follow the document's steps, and its error boxes are collected.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "document/program_document.h"
#include "tests/window/write_fault_support.h"

// Texts show as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

inline QString FirstLine(const QString& message) { return message.section(u'\n', 0, 0); }

inline QStringList FirstLines(const QStringList& messages) {
  QStringList lines;
  for (const QString& message : messages) lines << FirstLine(message);
  return lines;
}

inline bool PutAt(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ContentsAt(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class TDocumentTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!LockedFolder.isEmpty()) UnlockFolder(LockedFolder);
    if (!ImmutableFile.isEmpty()) QProcess::execute("chattr", {"-i", ImmutableFile});
  }

  QString Path(const QString& name) const { return Dir.filePath(name); }

  QByteArray Contents(const QString& name) const { return ContentsAt(Path(name)); }
  void Put(const QString& name, const QByteArray& bytes) const { ASSERT_TRUE(PutAt(Path(name), bytes)); }

  void MakeReadOnly(const QString& name) const {
    QFile::setPermissions(Path(name), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  }

  // The editors take what the steps put in them; the errors are what the boxes would say.
  void Play(const TDocumentSteps& steps) {
    Errors.clear();
    for (const TDocumentStep& step : steps) {
      if (step.Kind == TDocumentStep::TKind::Source) Source = step.Text;
      if (step.Kind == TDocumentStep::TKind::UserStrings) UserStrings = step.Text;
      if (step.Kind == TDocumentStep::TKind::Error) Errors << step.Text;
    }
  }

  // Open as the window opens: the editors are emptied first.
  void Open(const QString& name) {
    Source.clear();
    UserStrings.clear();
    Play(Document.Open(Path(name)));
  }
  void Save() { Play(Document.Save(Source, UserStrings)); }
  void SaveAs(const QString& name) { Play(Document.SaveAs(Path(name), Source, UserStrings)); }

  QTemporaryDir Dir;
  TProgramDocument Document;
  QString Source;       // the source editor's text
  QString UserStrings;  // the user-string editor's text
  QStringList Errors;   // the error boxes of the last operation
  QString LockedFolder;   // a folder made to refuse new files, unlocked after the test
  QString ImmutableFile;  // a file made undeletable, released after the test
};
