#include "window/program_highlighter.h"

#include <QFont>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextCharFormat>

#include "printing/rich_text_format.h"

namespace {

// A line's state is where the one before it left the formatting pass.
constexpr int InComment = 1;
constexpr int InParameters = 2;

TRichFormatState StateOf(int blockState) {
  if (blockState < 0) return {};
  return {(blockState & InComment) != 0, (blockState & InParameters) != 0};
}

int BlockStateOf(const TRichFormatState& state) {
  return (state.InCommentText ? InComment : 0) | (state.InParameterList ? InParameters : 0);
}

}  // namespace

TProgramHighlighter::TProgramHighlighter(QTextDocument* document, const QColor& commentColor)
    : QSyntaxHighlighter(document), Comment(commentColor) {}

void TProgramHighlighter::SetCommentColor(const QColor& color) {
  if (color == Comment) return;
  Comment = color;
  // Only the look changes: the document's change signals stay quiet, so the editor's change rule
  // does not take it for an edit.
  const QSignalBlocker quiet(document());
  rehighlight();
}

// Every character gets its weight, so a bold font chosen with "&Font" still shows parameter lists
// and comments plain, as the export does; text outside comments keeps the editor's own colour.
void TProgramHighlighter::highlightBlock(const QString& text) {
  TRichFormatState state = StateOf(previousBlockState());
  for (const TRichRun& run : FormatLine(text, state)) {
    QTextCharFormat format;
    format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
    if (run.Comment) format.setForeground(Comment);
    setFormat(int(run.Start), int(run.Length), format);
  }
  setCurrentBlockState(BlockStateOf(state));
}
