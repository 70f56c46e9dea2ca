#include "document/document_files.h"

#include "document/cp1252.h"
#include "document/recovery.h"
#include "language/command_table.h"

namespace {

// The characters of a list of unencodable ones, without the halves of a pair listed on their own.
QString WholeCharacters(const QString& characters) {
  QString whole;
  for (qsizetype i = 0; i < characters.size(); ++i) {
    if (characters[i].isLowSurrogate()) continue;
    if (!whole.isEmpty()) whole += u' ';
    whole += characters[i];
    if (characters[i].isHighSurrogate() && i + 1 < characters.size()) whole += characters[++i];
  }
  return whole;
}

bool IsDecimalDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(QChar c) { return IsDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

}  // namespace

QString CompanionFileName(const QString& programFileName, char16_t letter) {
  if (programFileName.isEmpty()) return {};
  return programFileName.left(programFileName.size() - 1) + QChar(letter);
}

bool CompanionIsProgramFile(const QString& programFileName, char16_t letter) {
  return !programFileName.isEmpty() && programFileName.back().toUpper() == QChar(letter);
}

QStringList LinesOfFileBytes(const QByteArray& bytes) {
  const QString text = IsMarkedUtf8(bytes) ? QString::fromUtf8(bytes.mid(qsizetype(sizeof Utf8Marker) - 1))
                                           : FromWindows1252(bytes);
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.append(text.mid(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

QByteArray FileBytesOfText(const QString& editorText, QString* unencodable) {
  QString text = editorText;
  text.replace(u'\n', QStringLiteral("\r\n"));
  return ToWindows1252(text, unencodable);
}

QString EditorTextOfLines(const QStringList& lines) {
  QString text;
  qsizetype size = 0;
  for (const QString& line : lines) size += line.size() + 1;
  text.reserve(size);
  for (const QString& line : lines) {
    text += line;
    text += u'\n';
  }
  return text;
}

QString ReadLinesFile(const QString& path, QStringList& lines) {
  QByteArray bytes;
  if (QString error = ReadWholeFile(path, bytes); !error.isEmpty()) return error;
  lines = LinesOfFileBytes(bytes);
  return {};
}

QString OpenRefusal(const QString& path, const QStringList& lines, qint64 fileSize) {
  qint64 rewritten = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > MaxLineLength)
      return CannotOpen(path, QString("Line %1 is %2 characters long, more than the %3 a line may have in the editor; "
                                      "the file is not opened.")
                                  .arg(i + 1).arg(lines[i].size()).arg(MaxLineLength));
    rewritten += lines[i].size() + 2;
  }
  if (rewritten <= MaxFileSize) return {};
  return CannotOpen(path,
                    QString("It holds %1 bytes, and with the CR LF line breaks of a program file it would grow to "
                            "%2 bytes, more than the %3 MB the program reads. It is not opened, and was left as "
                            "it was.")
                        .arg(fileSize)
                        .arg(rewritten)
                        .arg(MaxFileSize >> 20));
}

QString ReadEditableLines(const QString& path, QStringList& lines) {
  QByteArray bytes;
  if (QString error = ReadWholeFile(path, bytes); !error.isEmpty()) return error;
  lines = LinesOfFileBytes(bytes);
  return OpenRefusal(path, lines, bytes.size());
}

QString WriteTextFile(const QString& path, const QString& editorText, QString* notCarried) {
  QString unencodable;
  const QByteArray bytes = FileBytesOfText(editorText, &unencodable);
  if (!unencodable.isEmpty())
    return CannotCreate(path, QString("The file's character set (Windows-1252) cannot hold these characters: %1\n"
                                      "Nothing was written; the text is still in the editor.")
                                  .arg(WholeCharacters(unencodable)));
  return WriteWholeFile(path, bytes, notCarried);
}

QStringList FormerCommentBlock(const QStringList& commentLines) {
  QStringList block = commentLines;
  if (block.isEmpty()) return block;
  block.first().prepend(u'{');
  block.last().append(u'}');
  return block;
}

bool BeginsWithComment(const QStringList& program) {
  return !program.isEmpty() && program.first().trimmed().startsWith(u'{');
}

QStringList SourceWithFormerComments(const QStringList& commentLines, const QStringList& program) {
  if (BeginsWithComment(program)) return program;
  return FormerCommentBlock(commentLines) + program;
}

bool HoldsRcxCode(const QStringList& lines) {
  for (const QString& line : lines) {
    if (line.contains(u'{') || line.contains(u'}')) return true;
    const qsizetype open = line.indexOf(u'(');
    if (open < 0) continue;
    const QByteArray name = line.left(open).trimmed().toLatin1();
    if (FindCommand(std::string_view(name.constData(), size_t(name.size()))) > 0) return true;
  }
  return false;
}

bool IsFormerVariableList(const QStringList& lines) {
  return !lines.isEmpty() && lines.size() <= FormerVariableCount && !HoldsRcxCode(lines);
}

bool IsFormerCommentFile(const QStringList& lines) { return !lines.isEmpty() && !HoldsRcxCode(lines); }

bool IsWholeNumber(const QString& line) {
  qsizetype i = 0;
  while (i < line.size() && line[i] == u' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == u'+' || line[i] == u'-')) negative = line[i++] == u'-';
  const bool hex = i < line.size() && line[i] == u'$';
  if (hex) ++i;
  if (i == line.size()) return false;
  const quint64 limit = hex ? 0xFFFFFFFFull : negative ? 2147483648ull : 2147483647ull;
  quint64 value = 0;
  for (; i < line.size(); ++i) {
    QChar c = line[i];
    if (hex ? !IsHexDigit(c) : !IsDecimalDigit(c)) return false;
    value = value * (hex ? 16 : 10) + (IsDecimalDigit(c) ? c.unicode() - u'0' : (c.unicode() | 0x20) - u'a' + 10);
    if (value > limit) return false;
  }
  return true;
}

QStringList FormerVariableDefinitions(const QStringList& variableNames) {
  QStringList definitions;
  for (int i = 0; i < FormerVariableCount && i < variableNames.size(); ++i) {
    const QString& name = variableNames[i];
    if (!IsWholeNumber(name)) definitions.append(QString("#Define(%1,%2)").arg(name, QString::number(i)));
  }
  return definitions;
}
