// The formatted text of printing and export without a window: which characters are bold and
// which take the comment colour, and the RTF document as unrtf reads it back.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "printing/rich_text_format.h"

// Texts show as text in failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// One letter per character: B bold, p plain, c comment colour (always plain).
QString FormatPattern(const TRichText& rich) {
  QString pattern;
  // The comment flag is tested before the bold flag, so a run with both would show as c. Start is
  // ignored: the pattern lines up with the text only while the runs are contiguous, which a test
  // below checks.
  for (const TRichRun& run : rich.Runs) pattern += QString(run.Length, run.Comment ? u'c' : run.Bold ? u'B' : u'p');
  return pattern;
}

TRichText Plain(const QString& text) {
  TRichText rich{text, {}};
  // Empty text gets no run at all, as in what FormatRichText gives for an empty program.
  if (!text.isEmpty()) rich.Runs.push_back({0, text.size(), false, false});
  return rich;
}

// unrtf's HTML for an RTF document, or empty when unrtf is missing.
QString UnrtfHtml(const QByteArray& rtf) {
  if (QStandardPaths::findExecutable("unrtf").isEmpty()) return {};
  QTemporaryDir dir;
  QFile file(dir.filePath("out.rtf"));
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(rtf);
  // Closing writes out what QFile still buffers, so that unrtf, a separate process, finds the
  // whole document. The folder lasts until this function returns, after unrtf has ended.
  file.close();
  QProcess unrtf;
  unrtf.start("unrtf", {"--html", file.fileName()});
  if (!unrtf.waitForFinished(10000)) return {};
  return QString::fromUtf8(unrtf.readAllStandardOutput());
}

// The text of unrtf's HTML with one format letter per character, as FormatPattern writes them.
struct TShownText {
  QString Text;
  QString Pattern;
};

TShownText ReadUnrtfHtml(const QString& html, const QString& commentColor) {
  TShownText shown;
  const qsizetype body = html.indexOf("<body>");
  // A stack of the open font colours, black at the bottom and never popped.
  QStringList colors{"#000000"};
  int bold = 0;
  // Starts behind the six characters of the body tag; without that tag the loop never runs and the
  // result is empty.
  for (qsizetype i = body + 6; i < html.size() && body >= 0;) {
    // A raw line break is only HTML layout; the text's own breaks come from br tags.
    if (html[i] == u'\n') {
      ++i;
      continue;
    }
    if (html[i] == u'<') {
      const qsizetype end = html.indexOf(u'>', i);
      const QString tag = html.mid(i + 1, end - i - 1);
      i = end + 1;
      if (tag == "b") ++bold;
      if (tag == "/b") --bold;
      // The dash is a filler that keeps Pattern as long as Text; the comparison skips line breaks.
      if (tag == "br") shown.Text += u'\n', shown.Pattern += u'-';
      if (tag.startsWith("font")) {
        const qsizetype color = tag.indexOf("color=\"");
        // A font tag without a colour, such as one naming only the face, repeats the current
        // colour, because its closing tag pops an entry like any other. The 7s are the length of
        // color=" and of a value such as #0000ff.
        colors.append(color < 0 ? colors.last() : tag.mid(color + 7, 7));
      }
      if (tag == "/font" && colors.size() > 1) colors.removeLast();
      if (tag == "/body") break;
      continue;
    }
    QString character(html[i++]);
    if (character == "&") {
      const qsizetype end = html.indexOf(u';', i);
      const QString name = html.mid(i, end - i);
      i = end + 1;
      // An entity not listed here becomes a question mark, so it shows up as a difference in the
      // text.
      character = name == "amp" ? "&" : name == "lt" ? "<" : name == "gt" ? ">" : name == "eacute" ? "é" : "?";
    }
    shown.Text += character;
    shown.Pattern += colors.last() == commentColor ? u'c' : bold > 0 ? u'B' : u'p';
  }
  return shown;
}

}  // namespace

TEST(FormatRichText, BoldCommentsAndParameterListsCharacterByCharacter) {
  struct { const char* name; const char* source; const char* pattern; } cases[] = {
      {"command bold, parameters plain", "SetFwd(Motor_A)", "BBBBBBppppppppp"},
      {"comment then command", "{go}On(Motor_A)", "ccccBBppppppppp"},
      {"braces do not nest", "{a{b}c}", "cccccBB"},
      {"comment over four lines", "{a\nb\nc\nd}", "ccccccccc"},
      {"parenthesis in a comment", "{(}x", "cccB"},
      {"unclosed parenthesis", "On(x\ny{z}w", "BBppppcccp"},
      {"stray closing parenthesis", ")a", "BB"},
      {"stray closing brace", "}a", "BB"},
      {"line breaks between statements", "On(A)\nOff(A)", "BBpppBBBBppp"},
      {"parenthesis closed inside a comment", "On({)}x)", "BBpcccpp"},
  };
  for (const auto& c : cases) {
    // With no user strings the text equals the source, so each letter of the pattern stands for
    // one source character, line breaks included. In "On(x\ny{z}w" the open parenthesis keeps the
    // next line plain, and w is plain again after the comment.
    const TRichText rich = FormatRichText(c.source, "");
    EXPECT_EQ(rich.Text, QString(c.source)) << c.name;
    EXPECT_EQ(FormatPattern(rich), QString(c.pattern)) << c.name;
  }
}

TEST(FormatRichText, UserStringsComeFirstWithAnEmptyLine) {
  struct { const char* source; const char* strings; const char* text; } cases[] = {
      {"On(A)\n", "#define(A,1)\n", "#define(A,1)\n\nOn(A)"},
      {"On(A)", "#define(A,1)\n#define(B,2)", "#define(A,1)\n#define(B,2)\n\nOn(A)"},
      {"On(A)\nOff(A)\n", "", "On(A)\nOff(A)"},
      {"", "#define(A,1)", "#define(A,1)\n"},
      {"", "", ""},
      {"\n", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRichText(c.source, c.strings).Text, QString(c.text)) << c.text;
  // The two single B are the line break ending the definition and the empty line after it: outside
  // parentheses, line breaks are bold.
  EXPECT_EQ(FormatPattern(FormatRichText("On(A)", "#define(A,1)")), QString("BBBBBBBppppp" "B" "B" "BBppp"));
}

TEST(FormatRichText, RunsCoverTheTextAndNeighboursDiffer) {
  const TRichText rich = FormatRichText("{note}\nSetFwd(Motor_A)\n)x({y)\n", "#define(a,1)");
  qsizetype next = 0;
  for (size_t i = 0; i < rich.Runs.size(); ++i) {
    // Each run must start where the lengths so far end, which rules out gaps and overlaps.
    EXPECT_EQ(rich.Runs[i].Start, next);
    EXPECT_GT(rich.Runs[i].Length, 0);
    next += rich.Runs[i].Length;
    if (i > 0) {
      EXPECT_TRUE(rich.Runs[i].Bold != rich.Runs[i - 1].Bold || rich.Runs[i].Comment != rich.Runs[i - 1].Comment);
    }
  }
  EXPECT_EQ(next, rich.Text.size());
  EXPECT_TRUE(FormatRichText("", "").Runs.empty());
}

TEST(RichTextToRtf, HeaderNamesTheFontSizeAndColours) {
  TRichTextStyle style;
  style.FontFace = "Liberation {Sans}";
  // The first argument is a size in points, the second in pixels, with -1 for the one not set. 15
  // pixels at 1.5 half points each make 22.5, rounded up to 23.
  style.FontHalfPoints = RtfHalfPointsOf(-1, 15);
  style.TextColor = QColor(1, 2, 3);
  style.CommentColor = QColor(200, 0, 10);
  const QByteArray rtf = RichTextToRtf(Plain("x"), style);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
  // Unescaped braces in the font name would open and close groups of their own inside the font
  // table.
  EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Liberation \\{Sans\\};}}"));
  // The empty first entry is the automatic colour, so the text colour has index 1 and the comment
  // colour index 2.
  EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red1\\green2\\blue3;\\red200\\green0\\blue10;}"));
  EXPECT_TRUE(rtf.contains("\\f0\\fs23"));
  EXPECT_TRUE(rtf.endsWith("}\n"));
  EXPECT_EQ(RtfHalfPointsOf(12, -1), 24);
  EXPECT_EQ(RtfHalfPointsOf(-1, 16), 24);
}

TEST(RichTextToRtf, EscapesSpecialsAndEveryCharacterBeyondAscii) {
  // Characters in code page 1252 become a hex byte, others a signed 16-bit number with a question
  // mark for readers without Unicode: 0xFFFD is 65533 - 65536 = -3. A character outside the 16-bit
  // range goes out as its two surrogates. The space after \tab ends the control word and is not
  // text.
  struct { QString text; QByteArray body; } cases[] = {
      {"a\\b{c}d", "a\\\\b\\{c\\}d"},
      {QString(QChar(0xE9)), "\\'e9"},
      {QString(QChar(0x20AC)), "\\'80"},
      {QString(QChar(0x03A9)), "\\u937?"},
      {QString(QChar(0xFFFD)), "\\u-3?"},
      {QString::fromUtf8("\xF0\x9F\x98\x80"), "\\u-10179?\\u-8704?"},
      {"a\tb", "a\\tab b"},
      {QString(QChar(1)), "\\'01"},
      {"one\ntwo", "one\\par\ntwo\\par\n"},
  };
  for (const auto& c : cases) {
    const QByteArray rtf = RichTextToRtf(Plain(c.text), TRichTextStyle());
    EXPECT_TRUE(rtf.contains("\\cf1 " + c.body)) << rtf.constData();
    for (char byte : rtf) EXPECT_TRUE(byte > 0 && byte < 0x7F) << "not plain ASCII";
  }
}

TEST(RichTextToRtf, OneParagraphPerLine) {
  // The last line is closed by a \par too, so the count equals the number of lines, and an empty
  // document still has one.
  EXPECT_EQ(RichTextToRtf(FormatRichText("a\nb\nc", ""), TRichTextStyle()).count("\\par\n"), 3);
  EXPECT_EQ(RichTextToRtf(FormatRichText("On(A)", "#define(A,1)"), TRichTextStyle()).count("\\par\n"), 3);
  EXPECT_EQ(RichTextToRtf(FormatRichText("", ""), TRichTextStyle()).count("\\par\n"), 1);
}

TEST(RichTextToRtf, UnrtfReadsTheTextBoldRunsAndColours) {
  TRichTextStyle style;
  style.CommentColor = QColor(0, 0, 255);
  // The second comment spans a line break and holds a parenthesis that must not count, so
  // everything after it is bold again, including the é, which tests a character beyond ASCII.
  const TRichText rich =
      FormatRichText("{turn on} On(Motor_A)\nSetFwd(Motor_B) {a\n(b}\nc)é", "#define(Speed,3)");
  const QString html = UnrtfHtml(RichTextToRtf(rich, style));
  ASSERT_FALSE(html.isEmpty()) << "unrtf is needed (scripts/setup.sh installs it)";
  EXPECT_TRUE(html.contains("<font face=\"Arial\">")) << html.toStdString();
  EXPECT_FALSE(html.contains("<i>"));
  const TShownText shown = ReadUnrtfHtml(html, "#0000ff");
  // Must stop the test on a mismatch, since the loop below indexes both patterns by position in
  // this text. The extra line break comes from the \par that closes the last line.
  ASSERT_EQ(shown.Text, rich.Text + "\n") << html.toStdString();
  const QString expected = FormatPattern(rich);
  for (qsizetype i = 0; i < rich.Text.size(); ++i) {
    if (rich.Text[i] != u'\n') {
      EXPECT_EQ(shown.Pattern[i], expected[i]) << "at " << i << " in " << html.toStdString();
    }
  }
}
