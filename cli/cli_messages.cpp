#include "cli/cli_messages.h"

#include <cstdio>

namespace {

// The lines of a message run on in one ("Cannot open file x: No such file or directory.").
QString OneLine(const QString& text) {
  QString line;
  for (const QString& part : text.split(u'\n', Qt::SkipEmptyParts)) {
    if (!line.isEmpty())
      line += QStringLiteral(".:?!").contains(line.back()) ? QStringLiteral(" ") : QStringLiteral(": ");
    line += part.trimmed();
  }
  return line;
}

}  // namespace

void Say(const QString& text) {
  const QString line = OneLine(text);
  if (line.isEmpty()) return;
  std::fprintf(stderr, "kelvaro-cli: %s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

void Print(const QString& line) {
  std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stdout);
}

QString Counted(qsizetype count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

TMessageLines::TMessageLines() { open(QIODevice::WriteOnly); }

TMessageLines::~TMessageLines() {
  if (!Open.isEmpty()) Say(QString::fromUtf8(Open));
}

qint64 TMessageLines::writeData(const char* data, qint64 size) {
  Open.append(data, size);
  for (qsizetype end = Open.indexOf('\n'); end >= 0; end = Open.indexOf('\n')) {
    Say(QString::fromUtf8(Open.left(end)));
    Open.remove(0, end + 1);
  }
  return size;
}
