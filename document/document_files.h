#pragma once
// The program's text files, free of any widget: whole-file reading and writing, the companion
// names, and the conversion of programs written by the former version. Every reader and writer
// returns the message to show, or an empty text when it succeeded.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "document/whole_files.h"

// The companion letters: the program file's name with its last character replaced by one of them.
constexpr char16_t UserStringsLetter = u'N';
constexpr char16_t OldCommentsLetter = u'C';
constexpr char16_t OldVariablesLetter = u'V';

// The program file's name with its last character replaced by letter.
QString CompanionFileName(const QString& programFileName, char16_t letter);

// True when the companion would be the program file itself: its name already ends in the letter,
// in either case (a file system that ignores case sees one file). Such a companion is never used.
bool CompanionIsProgramFile(const QString& programFileName, char16_t letter);

// The lines of a file's bytes: CR LF, a lone CR and a lone LF each end a line, and a break at the
// very end starts no further line. Bytes are Windows-1252, or UTF-8 after the marker of a
// recovery kept in UTF-8.
QStringList LinesOfFileBytes(const QByteArray& bytes);

// The bytes a file holds for an editor's text: each "\n" becomes CR LF, nothing else changes.
// Characters Windows-1252 cannot hold are listed in *unencodable (each once).
QByteArray FileBytesOfText(const QString& editorText, QString* unencodable = nullptr);

// The text an editor gets from lines read from a file: every line followed by its line break.
QString EditorTextOfLines(const QStringList& lines);

// Reads a whole file into lines (see ReadWholeFile); on failure "Cannot open file <path>" and why.
QString ReadLinesFile(const QString& path, QStringList& lines);

// The longest line Open takes: far beyond any statement, short enough for the editor to lay out
// and paint without stalling the window.
constexpr qsizetype MaxLineLength = 32768;

// Why a file read into lines is not opened, or empty: a line longer than MaxLineLength, or a file
// that its rewrite with CR LF line breaks would take past MaxFileSize (fileSize is its size now).
QString OpenRefusal(const QString& path, const QStringList& lines, qint64 fileSize);

// ReadLinesFile, then OpenRefusal: the lines of a file that is shown in an editor.
QString ReadEditableLines(const QString& path, QStringList& lines);

// Writes an editor's text as a program file. A character the file cannot hold is not dropped:
// nothing is written, and the message names the characters.
QString WriteTextFile(const QString& path, const QString& editorText, QString* notCarried = nullptr);

// The former comment companion as one comment block: "{" before the first line, "}" after the last.
QStringList FormerCommentBlock(const QStringList& commentLines);

// Whether a program already begins with a comment: then the former comments were put on top of it
// before (by an open whose comment companion could not be deleted, the block edited since or not).
bool BeginsWithComment(const QStringList& program);

// The source of a former-format program: the comment block on top, then the program lines; a
// program that begins with a comment already is left as it is.
QStringList SourceWithFormerComments(const QStringList& commentLines, const QStringList& program);

// Whether lines are RCX Code of this version rather than a companion of the former one: a brace,
// or a line that starts with a command name and its opening parenthesis. Such a file named like a
// companion is a program of its own, and is never converted or deleted.
bool HoldsRcxCode(const QStringList& lines);

// A former variable-name companion: at most one line per variable, and no RCX Code. An empty file
// holds nothing to convert, and may be an empty program: it is no companion.
bool IsFormerVariableList(const QStringList& lines);

// A former comment companion: lines of text that are no RCX Code; an empty file is none.
bool IsFormerCommentFile(const QStringList& lines);

// A line of the former variable-name companion that marks a variable without a name: optional
// leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits, nothing after,
// within 32 bits.
bool IsWholeNumber(const QString& line);

// The "#Define(name,number)" lines for the named variables 0..31 of the former variable-name
// companion. Lines missing at the end of a short file count as variables without a name.
QStringList FormerVariableDefinitions(const QStringList& variableNames);

// The number of variables the former version kept names for.
constexpr int FormerVariableCount = 32;
