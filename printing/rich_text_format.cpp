/*
 * Decides which characters of a text are bold or take the comment colour, and writes the result as
 * RTF. FormatCharacter holds the one rule and works a character at a time on a TRichFormatState,
 * which FormatLine gets from its caller and FormatRichText starts afresh. AppendRun gathers equal
 * neighbours into runs, and RichTextToRtf walks those runs, writing a control word only where bold
 * or colour changes.
 */
#include "printing/rich_text_format.h"

#include <QStringList>
#include <cmath>

#include "document/cp1252.h"

namespace {

// The lines of an editor's text; a final break starts no further line.
QStringList EditorLines(const QString& text) {
  if (text.isEmpty()) return {};
  QStringList lines = text.split(u'\n');
  if (text.endsWith(u'\n')) lines.removeLast();
  return lines;
}

// Needs the characters in order and without gaps: a growing run only counts up, and position
// matters only when a new run starts.
void AppendRun(std::vector<TRichRun>& runs, qsizetype position, const TRichFormat& format) {
  if (!runs.empty() && runs.back().Bold == format.Bold && runs.back().Comment == format.Comment) {
    ++runs.back().Length;
    return;
  }
  runs.push_back({position, 1, format.Bold, format.Comment});
}

void AppendHexByte(QByteArray& rtf, unsigned char byte) {
  static constexpr char Digits[] = "0123456789abcdef";
  rtf += "\\'";
  rtf += Digits[byte >> 4];
  rtf += Digits[byte & 15];
}

// One character of text: ASCII as it is, the three RTF specials escaped, other Windows-1252
// characters as their byte, everything else as its UTF-16 unit with "?" for older readers.
void AppendCharacter(QByteArray& rtf, QChar c) {
  const char16_t unit = c.unicode();
  if (unit == u'\\' || unit == u'{' || unit == u'}') {
    rtf += '\\';
    rtf += char(unit);
  } else if (unit == u'\t') {
    rtf += "\\tab ";
  } else if (unit >= 0x20 && unit < 0x7F) {
    rtf += char(unit);
  } else if (QByteArray byte = ToWindows1252(QString(c)); byte[0] != UnencodablePlaceholder || unit == 0x81) {
    AppendHexByte(rtf, static_cast<unsigned char>(byte[0]));
  } else {
    rtf += "\\u" + QByteArray::number(int(static_cast<int16_t>(unit))) + '?';
  }
}

void AppendText(QByteArray& rtf, const QString& text) {
  for (QChar c : text) AppendCharacter(rtf, c);
}

QByteArray ColorEntry(const QColor& color) {
  return "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) + "\\blue" +
         QByteArray::number(color.blue()) + ';';
}

}  // namespace

TRichFormat FormatCharacter(TRichFormatState& state, QChar c) {
  // Opening signs change the state before the format is taken and closing signs after it, so both
  // get the format of what they enclose: in "a(b)" only "a" is bold.
  if (c == u'{') state.InCommentText = true;
  if (c == u'(' && !state.InCommentText) state.InParameterList = true;
  TRichFormat format;
  format.Comment = state.InCommentText;
  format.Bold = !state.InCommentText && !state.InParameterList;
  if (c == u'}') state.InCommentText = false;
  if (c == u')' && !state.InCommentText) state.InParameterList = false;
  return format;
}

std::vector<TRichRun> FormatLine(const QString& line, TRichFormatState& state) {
  std::vector<TRichRun> runs;
  for (qsizetype p = 0; p < line.size(); ++p) AppendRun(runs, p, FormatCharacter(state, line[p]));
  return runs;
}

TRichText FormatRichText(const QString& source, const QString& userStrings) {
  QStringList lines = EditorLines(userStrings);
  if (!lines.isEmpty()) lines.append(QString());
  lines += EditorLines(source);

  TRichText rich;
  rich.Text = lines.join(u'\n');
  TRichFormatState state;
  for (qsizetype p = 0; p < rich.Text.size(); ++p) AppendRun(rich.Runs, p, FormatCharacter(state, rich.Text[p]));
  return rich;
}

int RtfHalfPointsOf(double pointSize, int pixelSize) {
  // 15 pixels are 11.25 points, so 22.5 half points, rounded to 23; a size of zero or below ends
  // up as 1.
  const double points = pixelSize > 0 ? pixelSize * 72.0 / 96.0 : pointSize;
  return std::max(1, int(std::lround(points * 2)));
}

QByteArray RichTextToRtf(const TRichText& text, const TRichTextStyle& style) {
  QByteArray rtf;
  rtf.reserve(text.Text.size() * 2 + 256);
  rtf += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fnil\\fcharset0 ";
  AppendText(rtf, style.FontFace);
  // The empty first entry is the automatic colour, which makes the text colour \cf1 and the
  // comment colour \cf2.
  rtf += ";}}\n{\\colortbl ;" + ColorEntry(style.TextColor) + ColorEntry(style.CommentColor) + "}\n";
  rtf += "\\pard\\plain\\f0\\fs" + QByteArray::number(style.FontHalfPoints) + "\\cf1 ";

  bool bold = false;
  bool comment = false;
  for (const TRichRun& run : text.Runs) {
    if (run.Bold != bold) rtf += run.Bold ? "\\b " : "\\b0 ";
    if (run.Comment != comment) rtf += run.Comment ? "\\cf2 " : "\\cf1 ";
    bold = run.Bold;
    comment = run.Comment;
    for (qsizetype i = run.Start; i < run.Start + run.Length; ++i) {
      // A break has to be caught here, since AppendCharacter would escape it as a character and
      // the paragraph would not end.
      if (text.Text[i] == u'\n')
        rtf += "\\par\n";
      else
        AppendCharacter(rtf, text.Text[i]);
    }
  }
  rtf += "\\par\n}\n";
  return rtf;
}
