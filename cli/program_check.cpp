#include "cli/program_check.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "document/cp1252.h"
#include "document/document_files.h"

namespace {

// One editor's lines as the check reads them, with the file each line came from.
struct TEditorLines {
  QStringList Lines;
  QStringList Files;    // per line
  QList<int> FileLine;  // per line, 1-based within its file
  void Add(const QStringList& lines, const QString& file, int firstLine = 1) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
      Lines << lines[i];
      Files << file;
      FileLine << firstLine + int(i);
    }
  }
};

TLines CheckedLines(const TEditorLines& editor) {
  TLines lines;
  for (const QString& line : editor.Lines) lines.push_back(ToWindows1252(line).toStdString());
  return lines;
}

// The check's 0-based position (a line break counting two) as FILE:LINE:COLUMN, 1-based.
QString Locate(const TEditorLines& editor, const QString& fallbackFile, int position) {
  for (qsizetype i = 0; i < editor.Lines.size(); ++i) {
    const int width = int(editor.Lines[i].size());
    if (position < width + 2)
      return QStringLiteral("%1:%2:%3").arg(editor.Files[i]).arg(std::max(1, editor.FileLine[i])).arg(std::min(position, width) + 1);
    position -= width + 2;
  }
  const int after = editor.Lines.isEmpty() ? 1 : editor.FileLine.last() + 1;
  return QStringLiteral("%1:%2:1").arg(editor.Files.isEmpty() ? fallbackFile : editor.Files.last()).arg(after);
}

// The program as Open builds the source: a former comment companion becomes one block on top.
QString ReadSource(const QString& path, TEditorLines& source) {
  QStringList program;
  if (QString error = ReadLinesFile(path, program); !error.isEmpty()) return error;
  QStringList comments;
  const QString commentsFile = CompanionFileName(path, OldCommentsLetter);
  // A file of that name that holds RCX Code is a program of its own, as Open sees it.
  if (!CompanionIsProgramFile(path, OldCommentsLetter) && QFileInfo::exists(commentsFile) &&
      ReadLinesFile(commentsFile, comments).isEmpty() && !IsFormerCommentFile(comments))
    comments.clear();
  const QStringList whole = SourceWithFormerComments(comments, program);
  const qsizetype added = whole.size() - program.size();
  source.Add(whole.mid(0, added), commentsFile, 0);
  source.Add(program, path);
  return {};
}

// The user strings as Open loads them, the former variable names added after them.
QString ReadUserStrings(const QString& path, TEditorLines& strings) {
  const QString stringsFile = CompanionFileName(path, UserStringsLetter);
  if (CompanionIsProgramFile(path, UserStringsLetter)) return {};
  QStringList userStrings;
  if (QFileInfo::exists(stringsFile))
    if (QString error = ReadLinesFile(stringsFile, userStrings); !error.isEmpty()) return error;
  strings.Add(userStrings, stringsFile);
  const QString variablesFile = CompanionFileName(path, OldVariablesLetter);
  if (CompanionIsProgramFile(path, OldVariablesLetter) || !QFileInfo::exists(variablesFile)) return {};
  QStringList names;
  if (QString error = ReadLinesFile(variablesFile, names); !error.isEmpty()) return error;
  if (!IsFormerVariableList(names)) return {};  // a program of its own, as Open sees it
  QStringList added;
  for (const QString& definition : FormerVariableDefinitions(names))
    if (!userStrings.contains(definition)) added << definition;
  strings.Add(added, variablesFile);
  return {};
}

TFileCheck CheckEditors(const QString& path, const TEditorLines& source, const TEditorLines& strings) {
  TFileCheck result;
  TCheckerSession session;
  const TCheckOutcome outcome = RunCheck(session, CheckedLines(source), CheckedLines(strings));
  result.Program = session.Program;
  if (outcome.ErrorEditor == TCheckEditor::None) {
    result.Passed = outcome.Checked;
    result.Statements = session.Program.CommandCount;
    return result;
  }
  const bool inStrings = outcome.ErrorEditor == TCheckEditor::Memo2;
  result.Location = Locate(inStrings ? strings : source,
                           inStrings ? CompanionFileName(path, UserStringsLetter) : path, outcome.SelStart);
  result.Message = FromWindows1252(QByteArray::fromStdString(outcome.Message));
  return result;
}

}  // namespace

TFileCheck CheckProgramFile(const QString& path) {
  TEditorLines source;
  TEditorLines strings;
  TFileCheck result;
  result.ReadError = ReadSource(path, source);
  if (result.ReadError.isEmpty()) result.ReadError = ReadUserStrings(path, strings);
  if (!result.ReadError.isEmpty()) return result;
  return CheckEditors(path, source, strings);
}

TFileCheck CheckProgramLines(const QStringList& lines, const QString& name) {
  TEditorLines source;
  source.Add(lines, name);
  return CheckEditors(name, source, {});
}
