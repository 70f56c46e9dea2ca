// The typing aids around the source editor: the pick lists and their insert buttons, the Edit menu,
// the font and comment colour, and the About window.
#include <QAction>
#include <QClipboard>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>

#include "tests/window/window_test_support.h"
#include "window/about.h"
#include "printing/rich_text_format.h"

namespace {

void Select(QPlainTextEdit* editor, int from, int to) {
  QTextCursor cursor = editor->textCursor();
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  editor->setTextCursor(cursor);
}

// One letter per character of Memo1 as it is shown, line breaks left out: B bold, p plain, c in
// the comment colour (and plain).
QString ShownPattern(const QPlainTextEdit* editor, const QColor& comment) {
  QString pattern;
  for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
    QString line(block.length() - 1, u'?');
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
      const bool coloured =
          range.format.hasProperty(QTextFormat::ForegroundBrush) && range.format.foreground().color() == comment;
      const bool bold = range.format.fontWeight() == QFont::Bold;
      for (int i = range.start; i < range.start + range.length; ++i)
        line[i] = coloured ? (bold ? u'!' : u'c') : bold ? u'B' : u'p';
    }
    pattern += line;
  }
  return pattern;
}

// The same letters from the export's formatting.
QString ExportPattern(const QString& source) {
  const TRichText rich = FormatRichText(source, {});
  QString pattern;
  for (const TRichRun& run : rich.Runs)
    for (qsizetype i = run.Start; i < run.Start + run.Length; ++i)
      if (rich.Text[i] != u'\n') pattern += run.Comment ? u'c' : run.Bold ? u'B' : u'p';
  return pattern;
}

}  // namespace

class TestEditingAids : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    U = std::make_unique<TWindowUnderTest>();
    W = U->Window.get();
    QVERIFY(U->Show());
    QApplication::clipboard()->clear();
  }
  void cleanup() {
    W = nullptr;
    U.reset();
  }

  void insertButtons_data() {
    QTest::addColumn<bool>("parameterList");
    QTest::addColumn<QString>("picked");  // a row of the list, or a typed text
    QTest::addColumn<int>("from");        // the selection in Memo1 before the insertion
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");
    // Memo1 holds "On()\nOff()" before each row.
    QTest::newRow("command at the caret") << false << "SetFwd" << 0 << 0 << "SetFwdOn()\nOff()" << 0;
    QTest::newRow("command replaces a selection") << false << "SetRwd" << 5 << 8 << "On()\nSetRwd()" << 0;
    QTest::newRow("parameter at the caret") << true << "Motor_A" << 3 << 3 << "On(Motor_A)\nOff()" << 0;
    QTest::newRow("row the check refuses") << false << "ClearPBMessage" << 0 << 0 << "ClearPBMessageOn()\nOff()" << 0;
    QTest::newRow("typed text as typed") << true << "Motor_A+Motor_B" << 3 << 3 << "On(Motor_A+Motor_B)\nOff()" << 0;
    QTest::newRow("header row") << false << "****flow control***" << 0 << 0 << "On()\nOff()" << 1;
    QTest::newRow("typed header") << true << "*x" << 0 << 0 << "On()\nOff()" << 1;
    QTest::newRow("empty field") << true << "" << 0 << 0 << "On()\nOff()" << 1;
  }

  void insertButtons() {
    QFETCH(bool, parameterList);
    QFETCH(QString, picked);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    QFETCH(int, beeps);
    W->Memo1->setPlainText("On()\nOff()");
    Select(W->Memo1, from, to);
    W->Document.SetModified(false);
    W->CheckBox1->setChecked(true);
    W->ListBox1->addItem("1 2 -1 -1 -1 -1 ");
    QComboBox* list = parameterList ? W->ComboBoxParameter : W->ComboBoxCommands;
    int row = list->findText(picked);
    if (row >= 0)
      list->setCurrentIndex(row);
    else
      list->setEditText(picked);
    QCOMPARE(list->currentText(), picked);

    (parameterList ? W->ButtonParam : W->ButtonCommand)->click();

    QCOMPARE(W->Memo1->toPlainText(), expected);
    QCOMPARE(U->Beeps, beeps);
    if (beeps == 0) {
      QCOMPARE(QApplication::clipboard()->text(), picked);
      QCOMPARE(W->Memo1->textCursor().position(), from + int(picked.size()));
      QVERIFY(W->Document.Modified());
      QVERIFY(!W->CheckBox1->isChecked());
      QCOMPARE(W->ListBox1->count(), 0);
    } else {
      QVERIFY(!W->Document.Modified());
      QVERIFY(W->CheckBox1->isChecked());
    }
  }

  void insertGoesIntoMemo1WhileMemo2HasTheFocus() {
    W->Memo1->setPlainText("On()");
    Select(W->Memo1, 3, 3);
    W->Memo2->setFocus();
    W->ComboBoxParameter->setCurrentIndex(W->ComboBoxParameter->findText("Motor_C"));
    W->ButtonParam->click();
    QCOMPARE(W->Memo1->toPlainText(), QString("On(Motor_C)"));
    QVERIFY(W->Memo2->toPlainText().isEmpty());
  }

  void pasteStaysDisabledUntilTheFirstCutOrCopy() {
    QApplication::clipboard()->setText("Endloop()");
    QTest::keyClicks(W->Memo1, "On(Motor_A)");
    W->Memo1->selectAll();
    QTest::keyClick(W->Memo1, Qt::Key_C, Qt::ControlModifier);  // the editor's own key sets nothing
    OpenEditMenu();
    QVERIFY(!W->Paste1->isEnabled());
    QVERIFY(W->Cut1->isEnabled() && W->Copy1->isEnabled() && W->Font1->isEnabled() && W->Commentcolor1->isEnabled());

    W->Copy1->trigger();
    QVERIFY(W->PasteAllowed);
    OpenEditMenu();
    QVERIFY(W->Paste1->isEnabled());
  }

  void cutCopyAndPasteActOnTheFocusedEditor() {
    W->Memo1->setPlainText("On(Motor_A)");
    W->Memo2->setPlainText("#define(speed,3)");
    W->Memo2->setFocus();
    Select(W->Memo2, 8, 13);
    W->Cut1->trigger();
    QCOMPARE(W->Memo2->toPlainText(), QString("#define(,3)"));
    QCOMPARE(QApplication::clipboard()->text(), QString("speed"));
    QCOMPARE(W->Memo1->toPlainText(), QString("On(Motor_A)"));

    W->Memo1->setFocus();
    Select(W->Memo1, 3, 3);
    W->Paste1->trigger();
    QCOMPARE(W->Memo1->toPlainText(), QString("On(speedMotor_A)"));
    QCOMPARE(W->Memo2->toPlainText(), QString("#define(,3)"));
    QCOMPARE(U->Beeps, 0);
  }

  void editMenuFromTheKeyboardActsOnTheEditorThatHadTheFocus() {
    W->Memo2->setPlainText("#define(speed,3)");
    W->Memo2->setFocus();
    Select(W->Memo2, 0, 7);
    QTest::keyClick(W, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(W->Edit1->isVisible());
    QTest::keyClick(W->Edit1, Qt::Key_C);  // "&Copy"
    QTRY_COMPARE(QApplication::clipboard()->text(), QString("#define"));
    QVERIFY(W->PasteAllowed);
  }

  void cutOrCopyWithoutSelectionOnlyBeeps() {
    W->Memo1->setPlainText("On(Motor_A)");
    W->Memo1->setFocus();
    W->Document.SetModified(false);
    W->Copy1->trigger();
    W->Cut1->trigger();
    QCOMPARE(U->Beeps, 2);
    QVERIFY(!W->PasteAllowed);
    QCOMPARE(W->Memo1->toPlainText(), QString("On(Motor_A)"));
    QVERIFY(!W->Document.Modified());
  }

  void editItemsDoNothingOutsideTheEditors() {
    W->Memo1->setPlainText("On(Motor_A)");
    W->Memo1->selectAll();
    QApplication::clipboard()->setText("x");
    W->PasteAllowed = true;
    W->ComboBoxCommands->setFocus();
    W->Cut1->trigger();
    W->Paste1->trigger();
    QCOMPARE(W->Memo1->toPlainText(), QString("On(Motor_A)"));
    QCOMPARE(U->Beeps, 0);
  }

  void fontChangesMemo1Only() {
    QString offeredColour;
    AnswerModal<QFontDialog>([&](QFontDialog* dialog) {
      QFont chosen("Liberation Mono");
      chosen.setPointSize(20);
      chosen.setItalic(true);
      dialog->setCurrentFont(chosen);
      auto* colours = dialog->findChild<QComboBox*>("FontColor");
      QVERIFY(colours && colours->isVisible());
      offeredColour = colours->currentText();
      colours->setCurrentText("Navy");
      dialog->accept();
    });
    W->Font1->trigger();
    QCOMPARE(offeredColour, QString("Black"));
    QCOMPARE(W->Memo1->font().pointSize(), 20);
    QVERIFY(W->Memo1->font().italic());
    QCOMPARE(W->Memo1->palette().color(QPalette::Text), QColor(0, 0, 128));
    QCOMPARE(W->Memo2->font().pixelSize(), 15);
    QVERIFY(!W->Memo2->font().italic());
    QCOMPARE(W->Memo2->palette().color(QPalette::Text), QColor(Qt::black));
    QVERIFY(!W->Document.Modified());

    QFont before = W->Memo1->font();
    AnswerModal<QFontDialog>([&](QFontDialog* dialog) {
      auto* colours = dialog->findChild<QComboBox*>("FontColor");
      offeredColour = colours ? colours->currentText() : QString();
      if (colours) colours->setCurrentText("Red");
      dialog->setCurrentFont(QFont("Liberation Serif", 8));
      dialog->reject();
    });
    W->Font1->trigger();
    QCOMPARE(offeredColour, QString("Navy"));
    QCOMPARE(W->Memo1->font(), before);
    QCOMPARE(W->Memo1->palette().color(QPalette::Text), QColor(0, 0, 128));
  }

  // The dialog shows Memo1's font as the editor really draws it, and OK on an unchanged dialog
  // leaves Memo1, and so printing and export, exactly as they were.
  void fontDialogOpensOnMemo1sFontAndAnUnchangedOkChangesNothing() {
    const QFont before = W->Memo1->font();
    QFont offered;
    AnswerModal<QFontDialog>([&](QFontDialog* dialog) {
      offered = dialog->currentFont();
      dialog->accept();
    });
    W->Font1->trigger();
    QCOMPARE(offered.family(), QFontInfo(before).family());
    QCOMPARE(qRound(offered.pointSizeF()), qRound(QFontInfo(before).pointSizeF()));
    QCOMPARE(W->Memo1->font(), before);
    QCOMPARE(W->Memo1->font().pixelSize(), 15);
    QCOMPARE(W->Memo1->palette().color(QPalette::Text), QColor(Qt::black));
    QProgressBar bar;
    W->FormatRichText(&bar);
    QCOMPARE(W->RichEdit1Style.FontFace, QString("Arial"));
    QCOMPARE(W->RichEdit1Style.FontHalfPoints, 23);
  }

  // Memo1 shows the program as the export formats it, while the user types, without touching the
  // text, the selection, the undo history, "Checked" or Modified, and follows Comment-color and
  // Font at once.
  void memo1ShowsTheProgramAsTheExportFormatsIt_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("command and parameters") << "SetFwd(Motor_A)";
    QTest::newRow("comment then command") << "{ start } On(Motor_A)";
    QTest::newRow("comment over four lines") << "On(Motor_A) {one\ntwo\nthree\nfour} Off(Motor_A)";
    QTest::newRow("braces do not nest") << "{a{b}c}";
    QTest::newRow("parenthesis inside a comment") << "{ ( } Wait(CON,1) Off(Motor_A)";
    QTest::newRow("parenthesis never closed") << "On(Motor_A\nOff(Motor_B) {x}\nWait(CON,1)";
    QTest::newRow("stray closers") << ")On()}";
  }
  void memo1ShowsTheProgramAsTheExportFormatsIt() {
    QFETCH(QString, source);
    W->Memo1->setFocus();
    const QStringList lines = source.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(W->Memo1, Qt::Key_Return);
      QTest::keyClicks(W->Memo1, lines[i]);
    }
    QCOMPARE(ShownPattern(W->Memo1, W->CommentColor), ExportPattern(source));

    W->CheckBox1->setChecked(true);
    W->Document.SetModified(false);
    QTextCursor selection = W->Memo1->textCursor();
    selection.setPosition(1);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    W->Memo1->setTextCursor(selection);
    const bool undo = W->Memo1->document()->isUndoAvailable();
    const int undoSteps = W->Memo1->document()->availableUndoSteps();
    AnswerModal<QColorDialog>([](QColorDialog* dialog) {
      dialog->setCurrentColor(Qt::blue);
      dialog->accept();
    });
    W->Commentcolor1->trigger();
    QCOMPARE(ShownPattern(W->Memo1, QColor(Qt::blue)), ExportPattern(source));
    AnswerModal<QFontDialog>([](QFontDialog* dialog) {
      QFont bold("Liberation Serif", 14);
      bold.setBold(true);
      dialog->setCurrentFont(bold);
      dialog->accept();
    });
    W->Font1->trigger();
    QVERIFY(W->Memo1->font().bold());
    QCOMPARE(ShownPattern(W->Memo1, QColor(Qt::blue)), ExportPattern(source));
    QCOMPARE(W->Memo1->toPlainText(), source);
    QCOMPARE(W->Memo1->textCursor().selectionStart(), 1);
    QCOMPARE(W->Memo1->textCursor().selectionEnd(), 3);
    QCOMPARE(W->Memo1->document()->isUndoAvailable(), undo);
    QCOMPARE(W->Memo1->document()->availableUndoSteps(), undoSteps);
    QVERIFY(W->CheckBox1->isChecked());
    QVERIFY(!W->Document.Modified());
  }

  // A brace typed at the top turns the whole program into a comment; deleting it turns it back.
  void typingABraceRehighlightsTheLinesBelow() {
    const QString source = "BeginOfTask(Main)\nOn(Motor_A)\nEndoftask()";
    W->Memo1->setPlainText(source);
    QCOMPARE(ShownPattern(W->Memo1, W->CommentColor), ExportPattern(source));
    W->Memo1->moveCursor(QTextCursor::Start);
    QTest::keyClick(W->Memo1, Qt::Key_BraceLeft);
    QCOMPARE(ShownPattern(W->Memo1, W->CommentColor), ExportPattern("{" + source));
    QTest::keyClick(W->Memo1, Qt::Key_Backspace);
    QCOMPARE(ShownPattern(W->Memo1, W->CommentColor), ExportPattern(source));
  }

  void commentColourStartsRedAndKeepsTheLastChoice() {
    QColor offered;
    AnswerModal<QColorDialog>([&](QColorDialog* dialog) {
      offered = dialog->currentColor();
      dialog->setCurrentColor(Qt::blue);
      dialog->accept();
    });
    W->Commentcolor1->trigger();
    QCOMPARE(offered, QColor(Qt::red));
    QCOMPARE(W->CommentColor, QColor(Qt::blue));

    AnswerModal<QColorDialog>([&](QColorDialog* dialog) {
      offered = dialog->currentColor();
      dialog->setCurrentColor(Qt::green);
      dialog->reject();
    });
    W->Commentcolor1->trigger();
    QCOMPARE(offered, QColor(Qt::blue));
    QCOMPARE(W->CommentColor, QColor(Qt::blue));
  }

  void aboutShowsTheManualModally() {
    QString caption, text;
    QSize size;
    bool readOnly = false;
    bool modal = false;
    AnswerModal<TFormAbout>([&](TFormAbout* about) {
      caption = about->windowTitle();
      size = about->frameGeometry().size();
      text = about->Memo1->toPlainText();
      readOnly = about->Memo1->isReadOnly();
      modal = about->isModal();
      about->accept();
    });
    W->About1->trigger();
    QCOMPARE(caption, QString("About this program"));
    QCOMPARE(size, QSize(435, 300));
    QVERIFY(readOnly && modal);
    QVERIFY(text.startsWith("Welcome to the RCX  programmer.\nVersion: 2.0        2.5.2000\n"));
    QVERIFY(text.endsWith("Good luck!"));
    QVERIFY(text.contains("\"Motor_A   +Motor_B\""));
    QVERIFY(text.contains("\"#define(MyVariable,3)\""));
    for (int point = 1; point <= 9; ++point) QVERIFY(text.contains(QString("\n%1. ").arg(point)));
    QVERIFY(text.indexOf("Attention:") < text.indexOf("\n1. "));
  }

 private:
  void OpenEditMenu() {
    W->Edit1->popup(W->mapToGlobal(QPoint(0, 0)));
    W->Edit1->hide();
  }

  std::unique_ptr<TWindowUnderTest> U;
  TFormEditProgram* W = nullptr;
};

QTEST_MAIN(TestEditingAids)
#include "tst_editing_aids.moc"
