#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "base/on_exit.h"
#include "checker/error_explanation.h"
#include "document/cp1252.h"
#include "window/form_edit_program.h"

namespace {

// The check reads an editor as lines of Windows-1252 bytes, one byte per editor position.
TLines CheckedLines(const QPlainTextEdit* editor) {
  QByteArray bytes = ToWindows1252(TFormEditProgram::EditorText(editor));
  return SplitLines(bytes.toStdString());
}

// The check counts a line break as two characters (CR LF), the editor as one. A position inside a
// line break lands on the break.
int EditorPosition(const QString& text, int checkPosition) {
  int position = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    int width = text[i] == u'\n' ? 2 : 1;
    if (checkPosition < position + width) return int(i);
    position += width;
  }
  return int(text.size());
}

// Selects the check's range (0-based start and length, line breaks counting two) in an editor.
void SelectCheckRange(QPlainTextEdit* editor, int start, int length) {
  QString text = TFormEditProgram::EditorText(editor);
  QTextCursor cursor(editor->document());
  cursor.setPosition(EditorPosition(text, start));
  cursor.setPosition(EditorPosition(text, start + length), QTextCursor::KeepAnchor);
  editor->setTextCursor(cursor);
}

void ShowCheckError(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, "Error", message, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

void TFormEditProgram::Check1Click() {
  // The hourglass stays on until the outcome is painted, and goes on every way out.
  SetBusyCursor(crHourGlass);
  TOnExit normal([this] { SetBusyCursor(crDefault); });
  ClearCheckExplanation();
  ShownError = {};
  const TLines memo1 = CheckedLines(Memo1), memo2 = CheckedLines(Memo2);
  TCheckOutcome outcome = RunCheck(Checker, memo1, memo2);

  QPlainTextEdit* focus = outcome.Focus == TCheckEditor::Memo2 ? Memo2 : Memo1;
  if (!focus->hasFocus()) focus->setFocus();
  if (!outcome.UserStringsFailed) {
    ListBox1->clear();
    CheckBox1->setChecked(false);
    QStringList lines;
    lines.reserve(qsizetype(outcome.CodeLines.size()));
    for (const std::string& line : outcome.CodeLines) lines << QString::fromStdString(line);
    ListBox1->addItems(lines);
  }

  if (outcome.ErrorEditor != TCheckEditor::None) {
    Beep();
    ShowCheckError(this, FromWindows1252(QByteArray::fromStdString(outcome.Message)));
    SelectCheckRange(outcome.ErrorEditor == TCheckEditor::Memo2 ? Memo2 : Memo1, outcome.SelStart,
                     outcome.SelLength);
    const std::string explanation = ExplainError(outcome, memo1, memo2, Checker.UserStrings);
    ShowCheckExplanation(FromWindows1252(QByteArray::fromStdString(explanation)));
    if (outcome.ErrorEditor == TCheckEditor::Memo1) {
      ShownError.Code = outcome.ErrorCode;
      ShownError.SelectionStart = Memo1->textCursor().selectionStart();
      ShownError.SelectionEnd = Memo1->textCursor().selectionEnd();
    }
  } else if (outcome.Checked) {
    CheckBox1->setChecked(true);
  }
}

void TFormEditProgram::ShowCheckExplanation(const QString& text) {
  if (text.isEmpty()) return;
  LabelSendProgress->setText(text);
  LabelSendProgress->show();
  ShownError.InStrip = true;
}

// The strip is cleared; the error stays for F1 while its selection is the selection.
void TFormEditProgram::ClearCheckExplanation() {
  if (ShownError.InStrip) LabelSendProgress->hide();
  ShownError.InStrip = false;
}

int TFormEditProgram::ShownErrorCode() const {
  if (ShownError.Code < 0) return -1;
  const QTextCursor selection = Memo1->textCursor();
  const bool selected = selection.selectionStart() == ShownError.SelectionStart &&
                        selection.selectionEnd() == ShownError.SelectionEnd && selection.hasSelection();
  return ShownError.InStrip || selected ? ShownError.Code : -1;
}
