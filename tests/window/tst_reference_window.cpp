// The RCX Code reference in the window: "&About" > "RCX Code reference" opens it, F1 on a statement
// in Memo1 opens it at that statement's command, its search finds a command, and the command pick
// list's rows carry the command's parameters as their tooltip.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include "tests/window/file_test_support.h"
#include "tests/window/window_test_support.h"
#include "language/command_table.h"
#include "window/reference_window.h"

namespace {

void PutCaret(QPlainTextEdit* editor, int line, int column) {
  QTextCursor caret(editor->document()->findBlockByNumber(line));
  caret.setPosition(caret.position() + column);
  editor->setTextCursor(caret);
}

// Whether the heading the cursor is in stands at the top of the reference's view.
bool HeadingAtTop(const TReferenceWindow* reference) {
  const QRect caret = reference->Text->cursorRect();
  return caret.top() >= 0 && caret.top() < reference->Text->viewport()->height() / 4;
}

}  // namespace

class TestReferenceWindow : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    U = std::make_unique<TWindowUnderTest>();
    W = U->Window.get();
    QVERIFY(U->Show());
  }
  void cleanup() { U.reset(); }

  void menuItemOpensTheReferenceAtItsBeginning() {
    W->Reference1->trigger();
    QVERIFY(W->ReferenceWindow && W->ReferenceWindow->isVisible());
    QCOMPARE(W->ReferenceWindow->windowTitle(), QString("RCX Code reference"));
    QCOMPARE(W->ReferenceWindow->HeadingAtCursor(), QString("RCX Code reference"));
  }

  void f1OnAStatementOpensTheReferenceAtItsCommand_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("heading");
    QTest::newRow("in the name") << 1 << 4 << "SetFwd";
    QTest::newRow("in the parameters") << 1 << 12 << "SetFwd";
    QTest::newRow("second statement of a line") << 2 << 30 << "PlaySystemSound";
    QTest::newRow("name written in other case") << 3 << 0 << "Endwhile";
    QTest::newRow("indentation before the statement") << 1 << 0 << "SetFwd";
    QTest::newRow("no command on the line") << 4 << 2 << "RCX Code reference";
  }
  void f1OnAStatementOpensTheReferenceAtItsCommand() {
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, heading);
    W->Memo1->setPlainText("BeginOfTask(Main)\n  SetFwd(Motor_a)\n  While(VAR,0,LT,CON,3) PlaySystemSound(1)\n"
                           "  ENDWHILE()\n{ a comment }\nEndoftask()");
    PutCaret(W->Memo1, line, column);
    W->Memo1->setFocus();
    QTest::keyClick(W->Memo1, Qt::Key_F1);
    QVERIFY(W->ReferenceWindow && W->ReferenceWindow->isVisible());
    QCOMPARE(W->ReferenceWindow->HeadingAtCursor(), heading);
    QVERIFY(HeadingAtTop(W->ReferenceWindow));
    QVERIFY(W->Memo1->toPlainText().startsWith("BeginOfTask(Main)\n"));  // F1 changes nothing
  }

  // While the strip shows the check's error, or its selection is still the selection, F1 opens
  // the reference at that error; after both are gone, at the statement's command again.
  void f1OnAShownErrorOpensTheReferenceAtThatError() {
    W->Memo1->setPlainText("BeginOfTask(Main)\n  SetPower(Motor_a,CON,9)\nEndoftask()");
    TModalScript check;
    check.Press(QMessageBox::Ok);
    W->Check1->trigger();
    QCOMPARE(check.Boxes, QStringList{"Error 10 Illegal parameter"});
    const auto f1 = [this] {
      W->activateWindow();  // the closed box, or the reference, held the keyboard
      if (!QTest::qWaitForWindowActive(W)) return QString("not active");
      W->Memo1->setFocus();
      QTest::keyClick(W->Memo1, Qt::Key_F1);
      return W->ReferenceWindow ? W->ReferenceWindow->HeadingAtCursor() : QString();
    };
    QCOMPARE(f1(), QString("Error 10"));
    QVERIFY(HeadingAtTop(W->ReferenceWindow));
    PutCaret(W->Memo1, 1, 4);  // the selection is gone, the strip still shows the error
    QCOMPARE(f1(), QString("Error 10"));

    QVERIFY(W->Memo1->find("9"));
    W->Check1->trigger();
    W->Copy1->trigger();  // an action ends the strip's error; its selection stays
    QVERIFY(!W->LabelSendProgress->isVisible());
    QCOMPARE(f1(), QString("Error 10"));
    PutCaret(W->Memo1, 1, 4);
    QCOMPARE(f1(), QString("SetPower"));

    W->Check1->trigger();
    QVERIFY(W->LabelSendProgress->isVisible());
    W->Memo1->moveCursor(QTextCursor::End);
    W->Memo1->insertPlainText("\n");  // an edit ends it too
    QVERIFY(!W->LabelSendProgress->isVisible());
    PutCaret(W->Memo1, 1, 4);
    QCOMPARE(f1(), QString("SetPower"));
  }

  void everyErrorHasItsSection() {
    W->Reference1->trigger();
    for (int code = 0; code < 46; ++code) {
      W->ReferenceWindow->OpenAt(QStringLiteral("Error %1").arg(code));
      QCOMPARE(W->ReferenceWindow->HeadingAtCursor(), QStringLiteral("Error %1").arg(code));
    }
  }

  void searchFindsACommandThenItsNextMentions() {
    W->Reference1->trigger();
    TReferenceWindow* reference = W->ReferenceWindow;
    QTest::keyClicks(reference->SearchField, "setpower");
    QTest::keyClick(reference->SearchField, Qt::Key_Return);
    QCOMPARE(reference->HeadingAtCursor(), QString("SetPower"));
    QVERIFY(HeadingAtTop(reference));
    QTest::keyClick(reference->SearchField, Qt::Key_Return);
    QCOMPARE(reference->Text->textCursor().selectedText().toLower(), QString("setpower"));
    QCOMPARE(reference->HeadingAtCursor(), QString("SetPower"));  // its signature, below its heading

    reference->SearchField->clear();
    QTest::keyClicks(reference->SearchField, "sweep_fast_sound");
    QTest::keyClick(reference->SearchField, Qt::Key_Return);
    QCOMPARE(reference->Text->textCursor().selectedText(), QString("sweep_fast_sound"));
    QCOMPARE(reference->HeadingAtCursor(), QString("PlaySystemSound"));  // its parameter's names
    QTest::keyClick(reference->SearchField, Qt::Key_Return);
    QCOMPARE(reference->Text->textCursor().selectedText(), QString("sweep_fast_sound"));
    QCOMPARE(reference->HeadingAtCursor(), QString("Sounds"));
    QVERIFY(!reference->Search("no such word anywhere"));
  }

  // Typing finds at once: a command's heading while the letters begin its name, else the first
  // mention; what is nowhere is said, and the saying goes with the next find.
  void searchFindsAsTheUserTypes() {
    W->Reference1->trigger();
    TReferenceWindow* reference = W->ReferenceWindow;
    QTest::keyClicks(reference->SearchField, "SetPo");
    QCOMPARE(reference->HeadingAtCursor(), QString("SetPower"));
    QVERIFY(HeadingAtTop(reference));
    QVERIFY(!reference->LabelNotFound->isVisible());
    QTest::keyClicks(reference->SearchField, "qzx");
    QVERIFY(reference->LabelNotFound->isVisible());
    QCOMPARE(reference->LabelNotFound->text(), QString("Nothing found for \"SetPoqzx\""));
    reference->SearchField->selectAll();
    QTest::keyClicks(reference->SearchField, "sweep_fast");
    QVERIFY(!reference->LabelNotFound->isVisible());
    QCOMPARE(reference->Text->textCursor().selectedText(), QString("sweep_fast"));
  }

  // The list holds every command of the table, in the reference's order; a click shows its part.
  void theListOfCommandsJumpsToEach() {
    W->Reference1->trigger();
    TReferenceWindow* reference = W->ReferenceWindow;
    QStringList named;
    for (int number = 1; number <= LastCommandNumber; ++number)
      if (!CommandRow(number).Name.empty())
        named << QString::fromLatin1(CommandRow(number).Name.data(), CommandRow(number).Name.size());
    QCOMPARE(reference->ListCommands->count(), named.size());
    for (const char* command : {"On", "SetPower", "Endoftask", "SetRetransmitRetries"}) {
      const QString name(command);
      const auto rows = reference->ListCommands->findItems(name, Qt::MatchExactly);
      QCOMPARE(rows.size(), 1);
      reference->ListCommands->scrollToItem(rows.first());
      QTest::mouseClick(reference->ListCommands->viewport(), Qt::LeftButton, {},
                        reference->ListCommands->visualItemRect(rows.first()).center());
      QCOMPARE(reference->HeadingAtCursor(), name);
      QVERIFY(HeadingAtTop(reference));
    }
  }

  // Headings stand out of the text, examples stand apart on a ground of their own; Esc closes.
  void headingsStandOutExamplesStandApartAndEscCloses() {
    W->Reference1->trigger();
    TReferenceWindow* reference = W->ReferenceWindow;
    QTextDocument* text = reference->Text->document();
    int headings = 0, examples = 0;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
      const QTextCharFormat letters = QTextCursor(block).charFormat();
      if (block.blockFormat().headingLevel() > 0) {
        ++headings;
        QVERIFY2(letters.fontWeight() >= QFont::Bold, qPrintable(block.text()));
        QVERIFY2(letters.intProperty(QTextFormat::FontSizeAdjustment) > 0, qPrintable(block.text()));
      } else if (block.blockFormat().hasProperty(QTextFormat::BlockCodeFence)) {
        ++examples;
        QCOMPARE(block.blockFormat().background().color(), reference->Text->palette().color(QPalette::AlternateBase));
        QVERIFY(block.blockFormat().leftMargin() > 0);
      }
    }
    QVERIFY(headings > 60 && examples > 50);
    reference->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(reference));
    QTest::keyClick(reference->SearchField, Qt::Key_Escape);
    QVERIFY(!reference->isVisible());
  }

  void commandRowsShowTheirParametersAsTooltips() {
    QComboBox* list = W->ComboBoxCommands;
    const auto tip = [list](const QString& row) {
      return list->itemData(list->findText(row), Qt::ToolTipRole).toString();
    };
    QCOMPARE(tip("SetPower"),
             QString("SetPower(outputs, source, power)\n"
                     "outputs: a name of Motors or Outputs (values 0..14)\n"
                     "source: VAR, CON, RAN\n"
                     "power: VAR 0..31, CON 0..7, RAN 0..7\n"
                     "Where: anywhere: carried out at once outside a task or sub, downloaded inside one"));
    QVERIFY(tip("GoSub").startsWith("Gosub(number)\nnumber: 0..7\n"));
    QCOMPARE(tip("ClearPBMessage"), QString("ClearPBMessage is no command of RCX Code: a check stops at it."));
    QVERIFY(tip("****flow control***").isEmpty());
    for (int row = 0; row < list->count(); ++row)
      QVERIFY2(list->itemText(row).startsWith('*') != !tip(list->itemText(row)).isEmpty(),
               qPrintable(list->itemText(row)));
  }

 private:
  std::unique_ptr<TWindowUnderTest> U;
  TFormEditProgram* W = nullptr;
};

QTEST_MAIN(TestReferenceWindow)
#include "tst_reference_window.moc"
