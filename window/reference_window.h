#pragma once
// "RCX Code reference": the language's reference as the program shows it, the same Markdown that
// docs/rcx-code.md holds, with a search field. F1 in the source editor opens it at the command of
// the statement under the caret. The search finds as the user types; a list of the commands
// jumps to each; Esc closes the window.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;

class TReferenceWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TReferenceWindow(QWidget* parent = nullptr);

  // Shows the window with the heading of a command or identifier category (any case) at the top;
  // at the top of the reference when there is no such heading.
  void OpenAt(const QString& heading);
  // Moves to the heading that is the text, else to its next place after the current one (from the
  // top again after the last); false when the reference does not hold it.
  bool Search(const QString& text);
  // The heading of the part that holds the view's cursor.
  QString HeadingAtCursor() const;

  QLineEdit* SearchField = nullptr;
  QLabel* LabelNotFound = nullptr;   // "Nothing found for ...", while the search finds nothing
  QListWidget* ListCommands = nullptr;  // every command, to jump to its part
  QTextBrowser* Text = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool ShowHeading(const QString& heading);
  void LayOut(QLabel* caption);
  void SearchAsTyped(const QString& text);
  void ShowFound(bool found);
  bool FoundWhileTyping = false;  // the view shows what typing found; Enter keeps it once
};

// The command of the statement at a column (0-based) of a source line: the last command name
// written at or before the column, else the first on the line; "" when the line holds none. The
// name is the command table's spelling.
QString CommandAtColumn(const QString& line, int column);
