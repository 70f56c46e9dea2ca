#include "window/reference_window.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "language/command_table.h"
#include "language/reference_text.h"
#include "window/window_frame.h"

namespace {

QTextBlock HeadingBlock(const QTextDocument* document, const QString& heading) {
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    if (block.blockFormat().headingLevel() > 0 && block.text().compare(heading, Qt::CaseInsensitive) == 0)
      return block;
  return {};
}

}  // namespace

TReferenceWindow::TReferenceWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle("RCX Code reference");
  // Beside the main window, so that the program and its reference are read side by side.
  KeepBeside(this, parent, QSize(640, 560));
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel("&Search:", this);
  SearchField = new QLineEdit(this);
  SearchField->setObjectName("ReferenceSearch");
  SearchField->setPlaceholderText("a command, a name or any word; Enter finds the next");
  caption->setBuddy(SearchField);
  Text = new QTextBrowser(this);
  Text->setObjectName("ReferenceText");
  Text->setOpenLinks(false);
  Text->document()->setMarkdown(QString::fromStdString(MarkdownReference()));
  layout->addWidget(caption);
  layout->addWidget(SearchField);
  layout->addWidget(Text);
  connect(SearchField, &QLineEdit::returnPressed, this, [this] { Search(SearchField->text()); });
}

void TReferenceWindow::OpenAt(const QString& heading) {
  show();
  raise();
  activateWindow();
  if (heading.isEmpty() || !ShowHeading(heading)) ShowHeading("RCX Code reference");
}

// The heading goes to the top of the view, selected, so that a search goes on after it.
bool TReferenceWindow::ShowHeading(const QString& heading) {
  const QTextBlock block = HeadingBlock(Text->document(), heading);
  if (!block.isValid()) return false;
  QTextCursor cursor(block);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  Text->setTextCursor(cursor);
  const QRectF place = Text->document()->documentLayout()->blockBoundingRect(block);
  Text->verticalScrollBar()->setValue(static_cast<int>(place.top()));
  return true;
}

bool TReferenceWindow::Search(const QString& text) {
  const QString wanted = text.trimmed();
  if (wanted.isEmpty()) return false;
  const QTextBlock heading = HeadingBlock(Text->document(), wanted);
  if (heading.isValid() && Text->textCursor().block() != heading) return ShowHeading(wanted);
  QTextCursor found = Text->document()->find(wanted, Text->textCursor());
  if (found.isNull()) found = Text->document()->find(wanted, 0);
  if (found.isNull()) return false;
  Text->setTextCursor(found);
  Text->ensureCursorVisible();
  return true;
}

QString TReferenceWindow::HeadingAtCursor() const {
  for (QTextBlock block = Text->textCursor().block(); block.isValid(); block = block.previous())
    if (block.blockFormat().headingLevel() > 0) return block.text();
  return {};
}

QString CommandAtColumn(const QString& line, int column) {
  static const QRegularExpression name("([A-Za-z]+)\\s*\\(");
  QString first, atOrBefore;
  for (auto match = name.globalMatch(line); match.hasNext();) {
    const QRegularExpressionMatch next = match.next();
    const int number = FindCommand(next.captured(1).toStdString());
    if (number < 0) continue;
    const QString command = QString::fromLatin1(CommandRow(number).Name.data(), CommandRow(number).Name.size());
    if (first.isEmpty()) first = command;
    if (next.capturedStart(1) <= column) atOrBefore = command;
  }
  return atOrBefore.isEmpty() ? first : atOrBefore;
}
