#include "document/example_programs.h"

#include <QCoreApplication>
#include <QDir>

QString ExampleProgramsFolder() {
  QDir bin(QCoreApplication::applicationDirPath());
  return QDir::cleanPath(bin.absoluteFilePath("../share/kelvaro/examples"));
}
