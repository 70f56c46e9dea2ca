#pragma once
// The formatted text of printing, rich-text export and the source editor's highlighting, free of
// any widget: which characters are bold and which take the comment colour, and the RTF document
// that holds them.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <vector>

// A stretch of characters with one format.
struct TRichRun {
  qsizetype Start = 0;   // index of its first character in TRichText::Text
  qsizetype Length = 0;
  bool Bold = false;     // command names and other text outside parameter lists and comments
  bool Comment = false;  // from "{" to the next "}": drawn in the comment colour
};

struct TRichText {
  QString Text;                // the lines joined by "\n", no break after the last
  std::vector<TRichRun> Runs;  // cover Text in order, neighbours never equal in format
};

// The format of one character.
struct TRichFormat {
  bool Bold = false;     // outside comments and parameter lists
  bool Comment = false;  // inside "{ ... }", braces included
};

// What one formatting pass remembers from character to character, and so from line to line.
struct TRichFormatState {
  bool InCommentText = false;    // inside "{ ... }"
  bool InParameterList = false;  // inside "( ... )" outside comments
};

// The one formatting rule: formats a character and moves the state past it.
TRichFormat FormatCharacter(TRichFormatState& state, QChar c);

// The runs of one line, from the state the line starts in; the state moves past the line (its
// break included, which changes no state). Runs start at 0 within the line.
std::vector<TRichRun> FormatLine(const QString& line, TRichFormatState& state);

// The user strings first (when there are any) and an empty line, then the source; each character
// formatted in one pass whose comment and parameter-list state carries from line to line.
// Both texts are editor texts with "\n" breaks; a final break starts no further line.
TRichText FormatRichText(const QString& source, const QString& userStrings);

// What the RTF document needs of the base font and the colours.
struct TRichTextStyle {
  QString FontFace = "Arial";
  int FontHalfPoints = 23;           // RTF sizes count half points
  QColor TextColor = Qt::black;      // every character outside comments
  QColor CommentColor = Qt::red;
};

// The size of a font in RTF half points; pixel sizes count at 96 pixels to the inch.
int RtfHalfPointsOf(double pointSize, int pixelSize);

// An RTF document of the formatted text: one paragraph per line, the base font, bold and colour
// per run. Every character beyond ASCII is escaped, so the file itself is plain ASCII.
QByteArray RichTextToRtf(const TRichText& text, const TRichTextStyle& style);
