// Save keeps what a file carries besides its bytes: its POSIX ACL (a named user's entry, and the
// owning group's own entry below a wider mask), its extended attributes and its mode. A file
// system that takes neither ACLs nor user attributes skips the test.
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/xattr.h>

#include "document/file_attributes.h"
#include "document/program_document.h"
#include "tests/document/program_document_support.h"

namespace {

constexpr char AclName[] = "system.posix_acl_access";
constexpr char UserName[] = "user.kelvaro.origin";
constexpr uint32_t NoId = 0xFFFFFFFF;

// The system's ACL attribute: version 2, then each entry's tag, permissions and id, in tag order.
QByteArray AclValue() {
  struct TEntry { uint16_t Tag; uint16_t Perm; uint32_t Id; };
  constexpr TEntry entries[] = {
      {0x01, 6, NoId},   // the owner: rw
      {0x02, 4, 12345},  // a named user: r
      {0x04, 4, NoId},   // the owning group: r
      {0x10, 6, NoId},   // the mask: rw, so the mode's group bits say rw
      {0x20, 0, NoId},   // others: nothing
  };
  QByteArray value;
  const uint32_t version = 2;
  value.append(reinterpret_cast<const char*>(&version), 4);
  for (const TEntry& e : entries) {
    value.append(reinterpret_cast<const char*>(&e.Tag), 2);
    value.append(reinterpret_cast<const char*>(&e.Perm), 2);
    value.append(reinterpret_cast<const char*>(&e.Id), 4);
  }
  return value;
}

QByteArray AttributeOf(const QString& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
  return size < 0 ? QByteArray("(none)") : QByteArray(value, int(size));
}

bool SetAttribute(const QString& path, const char* name, const QByteArray& value) {
  return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

mode_t ModeOf(const QString& path) {
  struct stat status {};
  ::stat(QFile::encodeName(path).constData(), &status);
  return status.st_mode & 07777;
}

}  // namespace

class FileAttributes : public TDocumentTest {};

TEST_F(FileAttributes, SaveKeepsTheAclTheAttributesAndTheMode) {
  for (const char* name : {"robot.KLX", "robot.KLN"}) Put(name, "On(A)\r\n");
  for (const char* name : {"robot.KLX", "robot.KLN"}) {
    if (!SetAttribute(Path(name), AclName, AclValue()) || !SetAttribute(Path(name), UserName, "the lab"))
      GTEST_SKIP() << "the file system takes no ACL or user attribute: " << std::strerror(errno);
  }
  const mode_t mode = ModeOf(Path("robot.KLX"));
  Open("robot.KLX");
  Source = "On(B)\n";
  UserStrings = "#define(B,2)\n";
  const TDocumentSteps steps = Document.Save(Source, UserStrings);
  EXPECT_FALSE(HasError(steps));
  for (const TDocumentStep& step : steps) EXPECT_NE(step.Kind, TDocumentStep::TKind::Notice) << step.Text.toStdString();
  for (const char* name : {"robot.KLX", "robot.KLN"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(Contents(name), QByteArray("On(A)\r\n"));
    EXPECT_EQ(AttributeOf(Path(name), AclName), AclValue());
    EXPECT_EQ(AttributeOf(Path(name), UserName), QByteArray("the lab"));
    EXPECT_EQ(ModeOf(Path(name)), mode);
  }
}

// An attribute the new file does not take is named with the reason, for Save to say; here the new
// file is made immutable, which refuses every attribute, the administrator's too.
TEST_F(FileAttributes, WhatCannotBeCarriedOverIsNamed) {
  Put("old.KLX", "On(A)\r\n");
  Put("new.KLX", "On(B)\r\n");
  if (!SetAttribute(Path("old.KLX"), UserName, "the lab")) GTEST_SKIP() << "the file system takes no user attribute";
  const int fd = ::open(QFile::encodeName(Path("new.KLX")).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ImmutableFile = Path("new.KLX");
  if (QProcess::execute("chattr", {"+i", ImmutableFile}) != 0) {
    ::close(fd);
    GTEST_SKIP() << "no immutable attribute here";
  }
  const QString said = CarryOverExtendedAttributes(Path("old.KLX"), fd);
  ::close(fd);
  EXPECT_EQ(said, QString("The new file could not be given the access rules and attributes of the old one: "
                          "user.kelvaro.origin (%1).").arg(QString::fromLocal8Bit(std::strerror(EPERM))));
}
