#include "cli/program_check.h"

#include <QStringList>
#include <algorithm>

#include "checker/error_explanation.h"
#include "document/cp1252.h"
#include "document/document_files.h"
#include "document/program_document.h"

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
      return QStringLiteral("%1:%2:%3")
          .arg(editor.Files[i])
          .arg(std::max(1, editor.FileLine[i]))
          .arg(std::min(position, width) + 1);
    position -= width + 2;
  }
  const int after = editor.Lines.isEmpty() ? 1 : editor.FileLine.last() + 1;
  return QStringLiteral("%1:%2:1").arg(editor.Files.isEmpty() ? fallbackFile : editor.Files.last()).arg(after);
}

// The check of the editors' lines, each error located in the file its line came from.
TFileCheck CheckEditors(const QString& path, const QString& stringsFile, const TEditorLines& source,
                        const TEditorLines& strings) {
  TFileCheck result;
  TCheckerSession session;
  const TLines sourceLines = CheckedLines(source), stringLines = CheckedLines(strings);
  const TCheckOutcome outcome = RunCheck(session, sourceLines, stringLines);
  result.Program = session.Program;
  if (outcome.ErrorEditor == TCheckEditor::None) {
    result.Passed = outcome.Checked;
    result.Statements = session.Program.CommandCount;
    return result;
  }
  const bool inStrings = outcome.ErrorEditor == TCheckEditor::Memo2;
  const int faulty = FaultyTextStart(outcome, inStrings ? stringLines : sourceLines);
  result.Location = Locate(inStrings ? strings : source, inStrings ? stringsFile : path, faulty);
  result.Message = FromWindows1252(QByteArray::fromStdString(outcome.Message));
  const std::string note = ExplainError(outcome, sourceLines, stringLines, session.UserStrings);
  result.Note = FromWindows1252(QByteArray::fromStdString(note));
  return result;
}

}  // namespace

TFileCheck CheckProgramFile(const QString& path) {
  // The editors' lines exactly as Open fills them, without its conversion on disk.
  TProgramDocument document;
  document.Open(path, TOpenWrites::None);
  const TOpenedParts& parts = document.Opened();
  if (!parts.Unread.isEmpty()) {
    TFileCheck result;
    result.ReadError = parts.Unread;
    return result;
  }
  TEditorLines source;
  source.Add(parts.CommentBlock, document.OldCommentsFileName(), 0);
  source.Add(parts.Program, path);
  TEditorLines strings;
  strings.Add(parts.UserStrings, document.UserStringsFileName());
  strings.Add(parts.Definitions, document.OldVariablesFileName());
  return CheckEditors(path, document.UserStringsFileName(), source, strings);
}

TFileCheck CheckProgramLines(const QStringList& lines, const QString& name) {
  TEditorLines source;
  source.Add(lines, name);
  return CheckEditors(name, {}, source, {});
}
