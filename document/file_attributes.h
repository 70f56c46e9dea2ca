#pragma once
// The access rules and extended attributes a file carries besides its bytes and mode: a replaced
// file takes them over, as the file it replaces had them. A POSIX ACL is itself an extended
// attribute (system.posix_acl_access), so the one copy carries it with the others.

#include <QString>

// Gives the new file (open as fd) every extended attribute of the file at path. Those it cannot
// give are said, one sentence naming them and why; empty when all were carried over.
QString CarryOverExtendedAttributes(const QString& path, int fd);
