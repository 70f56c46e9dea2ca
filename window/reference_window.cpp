#include "window/reference_window.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <utility>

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

// A heading of a command: its text is a command's name.
bool IsCommandHeading(const QTextBlock& block) {
  return block.blockFormat().headingLevel() > 0 && FindCommand(block.text().toStdString()) >= 0;
}

// Headings in bold, a size above the text and with room above them; examples on a ground of
// their own, indented, so that they stand apart from the prose around them.
void SetApart(QTextDocument* document, const QPalette& palette) {
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    QTextCursor cursor(block);
    QTextBlockFormat shape;
    QTextCharFormat letters;
    if (const int level = block.blockFormat().headingLevel(); level > 0) {
      shape.setTopMargin(12);
      letters.setFontWeight(QFont::Bold);
      letters.setProperty(QTextFormat::FontSizeAdjustment, std::max(1, 4 - level));
    } else if (block.blockFormat().hasProperty(QTextFormat::BlockCodeFence)) {
      shape.setBackground(palette.color(QPalette::AlternateBase));
      shape.setLeftMargin(16);
    } else {
      continue;
    }
    cursor.mergeBlockFormat(shape);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    if (!letters.properties().isEmpty()) cursor.mergeCharFormat(letters);
  }
}

}  // namespace

TReferenceWindow::TReferenceWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle("RCX Code reference");
  // Beside the main window, so that the program and its reference are read side by side.
  KeepBeside(this, parent, QSize(640, 560));
  auto* caption = new QLabel("&Search:", this);
  SearchField = new QLineEdit(this);
  SearchField->setObjectName("ReferenceSearch");
  SearchField->setPlaceholderText("a command, a name or any word; Enter finds the next");
  caption->setBuddy(SearchField);
  LabelNotFound = new QLabel(this);
  Text = new QTextBrowser(this);
  Text->setObjectName("ReferenceText");
  Text->setOpenLinks(false);
  Text->document()->setMarkdown(QString::fromStdString(MarkdownReference()));
  SetApart(Text->document(), Text->palette());
  ListCommands = new QListWidget(this);
  for (QTextBlock block = Text->document()->begin(); block.isValid(); block = block.next())
    if (IsCommandHeading(block)) ListCommands->addItem(block.text());
  ListCommands->setMaximumWidth(ListCommands->sizeHintForColumn(0) + 32);
  LayOut(caption);
  // The first Enter after typing keeps what the typing found; each further one goes on.
  connect(SearchField, &QLineEdit::returnPressed, this, [this] {
    if (!std::exchange(FoundWhileTyping, false)) ShowFound(Search(SearchField->text()));
  });
  connect(SearchField, &QLineEdit::textEdited, this, [this](const QString& text) { SearchAsTyped(text); });
  connect(ListCommands, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ShowHeading(item->text()); });
  connect(ListCommands, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ShowHeading(item->text()); });
}

// Esc closes the window, from the search field, the list or the text alike.
void TReferenceWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The list of commands on the left, the search and the text on the right.
void TReferenceWindow::LayOut(QLabel* caption) {
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(caption);
  searchRow->addWidget(SearchField, 1);
  auto* right = new QVBoxLayout;
  right->addLayout(searchRow);
  right->addWidget(LabelNotFound);
  right->addWidget(Text, 1);
  auto* left = new QVBoxLayout;
  auto* listCaption = new QLabel("&Commands:", this);
  listCaption->setBuddy(ListCommands);
  left->addWidget(listCaption);
  left->addWidget(ListCommands, 1);
  auto* whole = new QHBoxLayout(this);
  whole->addLayout(left);
  whole->addLayout(right, 1);
  LabelNotFound->hide();
}

// Each letter typed finds the text again from the top: the first command whose name begins so,
// else the first mention.
void TReferenceWindow::SearchAsTyped(const QString& text) {
  const QString wanted = text.trimmed();
  bool found = wanted.isEmpty();
  for (int row = 0; !found && row < ListCommands->count(); ++row)
    if (ListCommands->item(row)->text().startsWith(wanted, Qt::CaseInsensitive)) {
      ListCommands->setCurrentRow(row);
      found = ShowHeading(ListCommands->item(row)->text());
    }
  if (!found) {
    Text->setTextCursor(QTextCursor(Text->document()));
    found = Search(wanted);
  }
  ShowFound(found);
  FoundWhileTyping = found && !wanted.isEmpty();
}

void TReferenceWindow::ShowFound(bool found) {
  const QString wanted = SearchField->text().trimmed();
  LabelNotFound->setText(found || wanted.isEmpty() ? QString()
                                                   : QStringLiteral("Nothing found for \"%1\"").arg(wanted));
  LabelNotFound->setVisible(!LabelNotFound->text().isEmpty());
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
