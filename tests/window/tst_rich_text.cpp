// Rich-text export and printing on the real window: the formatted buffer, the RTF file read back
// by unrtf, the print captured as a PDF and read back by pdftotext, the progress windows, the
// waits, the re-entry guards and every failure releasing what the job held.
#include <QAction>
#include <QDir>
#include <QRegularExpression>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "tests/window/file_test_support.h"
#include "tests/window/window_test_support.h"
#include "window/progress_forms.h"

namespace {

QString Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(10000)) return "<" + program + " did not finish>";
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The format of the character at position in a document.
QTextCharFormat FormatAt(QTextDocument* document, int position) {
  QTextCursor cursor(document);
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

// A printer that writes the job into a PDF file.
std::shared_ptr<QPrinter> PdfPrinter(const QString& path) {
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(path);
  return printer;
}

}  // namespace

class TestRichText : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!FormPrinting) FormPrinting = new TFormPrinting;
    if (!FormSaving) FormSaving = new TFormSaving;
  }

  void init() {
    Dir = std::make_unique<QTemporaryDir>();
    U = std::make_unique<TWindowUnderTest>();
    W = U->Window.get();
    W->Wait = [this](std::chrono::milliseconds duration) {
      Waits << int(duration.count());
      if (DuringWait) DuringWait();
      QCoreApplication::processEvents();
    };
    W->PrinterFactory = [this] { return PdfPrinter(Path("job.pdf")); };
    QVERIFY(U->Show());
    FormPrinting->ProgressBar1->reset();
    W->Memo1->setPlainText("{turn on} On(Motor_A)\nSetFwd(Motor_B)");
    W->Memo2->setPlainText("#define(Speed,3)");
  }

  void cleanup() {
    DuringWait = nullptr;
    Waits.clear();
    W = nullptr;
    U.reset();
    Dir.reset();
  }

  void progressWindowsLookAlike_data() {
    QTest::addColumn<bool>("printing");
    QTest::addColumn<QString>("caption");
    QTest::newRow("print") << true << "Print Job";
    QTest::newRow("save") << false << "Save Job as Rich Text File";
  }
  void progressWindowsLookAlike() {
    QFETCH(bool, printing);
    QFETCH(QString, caption);
    TProgressForm* form = printing ? static_cast<TProgressForm*>(FormPrinting) : FormSaving;
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(form->size(), QSize(296, 103));
    QVERIFY(form->windowFlags() & Qt::Tool);
    QVERIFY(!(form->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    QVERIFY(IsBusyCursor(form->cursor()));
    QCOMPARE(form->Label1->font().family(), QString("System"));
    QCOMPARE(form->Label1->font().pixelSize(), 13);
    QVERIFY(form->Label1->font().bold());
    QCOMPARE(form->Label1->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    QCOMPARE(form->Label1->palette().color(QPalette::Window), QColor(0, 128, 128));
    QCOMPARE(form->Panel1->size(), QSize(185, 33));
    QCOMPARE(form->Panel1->frameShadow(), QFrame::Sunken);
    QCOMPARE(form->ProgressBar1->parentWidget(), form->Panel1);
    QCOMPARE(form->ProgressBar1->size(), QSize(150, 13));
  }

  void exportWritesTheFormattedTextAndReleasesEverything() {
    QStringList seen;
    DuringWait = [&] {
      seen << QString("%1 %2 %3 %4 %5")
                  .arg(FormSaving->isVisible())
                  .arg(FormSaving->Label1->text())
                  .arg(W->RtfExportBusy)
                  .arg(W->SaveAsrtffile1->isEnabled() || W->Print1->isEnabled())
                  .arg(!NormalCursor());
    };
    TModalScript script;
    script.ChooseFile(Path("robot"));
    W->SaveAsrtffile1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(Waits, (QList<int>{2000, 2000, 5000}));
    QCOMPARE(seen, (QStringList{"1 Preparing the file 1 0 1", "1 Preparing the file 1 0 1", "1 Now saving 1 0 1"}));
    QVERIFY(!FormSaving->isVisible());
    QVERIFY(!W->RtfExportBusy);
    QVERIFY(W->SaveAsrtffile1->isEnabled() && W->Print1->isEnabled());
    QVERIFY(NormalCursor());

    const QString html = Run("unrtf", {"--html", Path("robot.rtf")});
    QVERIFY2(html.contains("<b>#define</b>(Speed,3)"), qPrintable(html));
    QVERIFY2(html.contains("<font color=\"#ff0000\">{turn on}"), qPrintable(html));
    QVERIFY2(html.contains("SetFwd</b>(Motor_B)"), qPrintable(html));
    QVERIFY2(html.contains("<font face=\"Arial\">"), qPrintable(html));
  }

  void theBufferHoldsTheFormattedCopy() {
    W->CommentColor = QColor(0, 0, 200);
    W->FormatRichText(FormSaving->ProgressBar1);
    QTextDocument* document = W->RichEdit1->document();
    QCOMPARE(document->toPlainText(), QString("#define(Speed,3)\n\n{turn on} On(Motor_A)\nSetFwd(Motor_B)"));
    QCOMPARE(FormSaving->ProgressBar1->maximum(), int(document->toPlainText().size()));
    const int comment = 18, on = 28, parameters = 30, setFwd = 40;
    QCOMPARE(FormatAt(document, comment).foreground().color(), QColor(0, 0, 200));
    QCOMPARE(FormatAt(document, comment).fontWeight(), int(QFont::Normal));
    QCOMPARE(FormatAt(document, on).fontWeight(), int(QFont::Bold));
    QCOMPARE(FormatAt(document, on).foreground().color(), QColor(Qt::black));
    QCOMPARE(FormatAt(document, parameters).fontWeight(), int(QFont::Normal));
    QCOMPARE(FormatAt(document, setFwd).fontWeight(), int(QFont::Bold));
    QCOMPARE(document->defaultFont().family(), QString("Arial"));
    QCOMPARE(document->defaultFont().pixelSize(), 15);
  }

  void exportOfEmptyEditorsStillRunsItsCourse() {
    W->Memo1->clear();
    W->Memo2->clear();
    TModalScript script;
    script.ChooseFile(Path("empty.rtf"));
    W->SaveAsrtffile1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(Waits, (QList<int>{2000, 2000, 5000}));
    QVERIFY(FileContents(Path("empty.rtf")).startsWith("{\\rtf1"));
    QVERIFY(FileContents(Path("empty.rtf")).endsWith("\\cf1 \\par\n}\n"));
  }

  void cancelledExportDoesNothing() {
    TModalScript script;
    script.CancelFile();
    W->SaveAsrtffile1->trigger();
    QVERIFY(script.Done());
    QVERIFY(Waits.isEmpty());
    QVERIFY(!FormSaving->isVisible());
    QVERIFY(QDir(Dir->path()).isEmpty());
  }

  void failedExportReleasesEverythingAndKeepsTheOldFile() {
    QVERIFY(PutFile(Path("old.rtf"), "old"));
    MakeReadOnly(Path("old.rtf"));
    TModalScript script;
    script.ChooseFile(Path("old.rtf")).Press(QMessageBox::Yes).Press(QMessageBox::Ok);
    W->SaveAsrtffile1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(script.Boxes.value(1),
             "Cannot create file " + Path("old.rtf") + "\nThe file is read-only; it was left as it was.");
    QCOMPARE(FileContents(Path("old.rtf")), QByteArray("old"));
    QCOMPARE(Waits, (QList<int>{2000, 2000}));
    QVERIFY(!FormSaving->isVisible());
    QVERIFY(!W->RtfExportBusy);
    QVERIFY(W->SaveAsrtffile1->isEnabled() && W->Print1->isEnabled());
    QVERIFY(NormalCursor());
  }

  void printIsOneJobTitledWithTheCaption() {
    QStringList seen;
    DuringWait = [&] { seen << FormPrinting->Label1->text() + (W->PrintBusy ? " busy" : ""); };
    W->Print1->trigger();
    QCOMPARE(Waits, (QList<int>{2000, 2000, 5000}));
    QCOMPARE(seen, (QStringList{"Preparing the file busy", "Preparing the file busy", "Now printing busy"}));
    QVERIFY(!FormPrinting->isVisible() && !W->PrintBusy && W->Print1->isEnabled());

    const QString text = Run("pdftotext", {"-layout", Path("job.pdf"), "-"});
    QVERIFY2(text.contains("#define(Speed,3)"), qPrintable(text));
    QVERIFY2(text.contains("{turn on} On(Motor_A)"), qPrintable(text));
    QVERIFY2(text.contains("SetFwd(Motor_B)"), qPrintable(text));
    QVERIFY2(!text.contains(QRegularExpression("^\\s*1\\s*$", QRegularExpression::MultilineOption)), "no page number");
    QVERIFY(Run("pdfinfo", {Path("job.pdf")}).contains(QRegularExpression("Title:\\s+Kelvaro Version 2.0\\n")));
    const QString fonts = Run("pdffonts", {Path("job.pdf")});
    QVERIFY2(fonts.contains("Bold"), qPrintable(fonts));
    // The base font's 15 pixels come out at about 11 points on paper.
    const QString boxes = Run("pdftotext", {"-bbox", Path("job.pdf"), "-"});
    QRegularExpressionMatch word =
        QRegularExpression("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">SetFwd").match(boxes);
    QVERIFY2(word.hasMatch(), qPrintable(boxes));
    const double height = word.captured(2).toDouble() - word.captured(1).toDouble();
    QVERIFY2(height > 9 && height < 15, qPrintable(QString::number(height)));
  }

  void printAfterNewIsTitledWithTheNewCaption() {
    TModalScript script;
    script.Press(QMessageBox::No);
    W->New1->trigger();
    QVERIFY(script.Done());
    W->Print1->trigger();
    QVERIFY(Run("pdfinfo", {Path("job.pdf")}).contains(QRegularExpression("Title:\\s+Kelvaro Version 2.0 #\\s*\\n")));
  }

  // No printer at all is said before anything is prepared; a printer that cannot start, after.
  void printFailuresAreReported_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("waits");
    QTest::newRow("no printer at all") << "" << "There is no default printer currently selected" << QList<int>{};
    QTest::newRow("printer cannot start") << "gone/job.pdf" << "Cannot create file %1" << QList<int>{2000, 2000};
  }
  void printFailuresAreReported() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(QList<int>, waits);
    const QString output = file.isEmpty() ? QString() : Path(file);
    W->PrinterFactory = [output] { return PdfPrinter(output); };
    bool shown = false;
    DuringWait = [&] { shown = shown || FormPrinting->isVisible(); };
    TModalScript script;
    script.Press(QMessageBox::Ok);
    W->Print1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(script.Boxes, QStringList{output.isEmpty() ? message : message.arg(output)});
    QCOMPARE(Waits, waits);
    QCOMPARE(shown, !waits.isEmpty());
    QVERIFY(!FormPrinting->isVisible() && !W->PrintBusy && W->Print1->isEnabled());
    QVERIFY(NormalCursor());
  }

  void printAndExportNeverRunInterleaved() {
    bool printTurnedAway = false;
    bool exportTurnedAway = false;
    DuringWait = [&] {
      if (Waits.size() != 1) return;
      const int before = Waits.size();
      W->Print1Click();
      printTurnedAway = Waits.size() == before && !W->PrintBusy;
      W->SaveAsrtffile1Click();
      exportTurnedAway = Waits.size() == before && W->RtfExportBusy;
    };
    TModalScript script;
    script.ChooseFile(Path("robot.rtf"));
    W->SaveAsrtffile1->trigger();
    QVERIFY(script.Done());
    QVERIFY(printTurnedAway);
    QVERIFY(exportTurnedAway);
    QCOMPARE(Waits, (QList<int>{2000, 2000, 5000}));
    QVERIFY(!QFile::exists(Path("job.pdf")));
  }

  void editsDuringFormattingDoNotChangeTheOutput() {
    bool edited = false;
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [&] {
      if (!W->PrintBusy || edited || FormPrinting->ProgressBar1->value() < 0) return;
      W->Memo1->setPlainText("Off(Motor_C)");
      edited = true;
    });
    timer->start(0);
    W->Print1->trigger();
    timer->stop();
    QVERIFY(edited);
    const QString text = Run("pdftotext", {"-layout", Path("job.pdf"), "-"});
    QVERIFY2(text.contains("SetFwd(Motor_B)") && !text.contains("Off(Motor_C)"), qPrintable(text));
  }

  void theRealWaitKeepsProcessingEvents() {
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    QElapsedTimer clock;
    clock.start();
    TFormEditProgram::WaitProcessingEvents(std::chrono::milliseconds(60));
    QVERIFY(ticked);
    QVERIFY(clock.elapsed() >= 59);
  }

 private:
  QString Path(const QString& name) const { return Dir->filePath(name); }
  bool NormalCursor() const {
    return !IsBusyCursor(W->cursor()) && !IsBusyCursor(W->Memo1->viewport()->cursor());
  }

  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<TWindowUnderTest> U;
  TFormEditProgram* W = nullptr;
  QList<int> Waits;                   // the waits asked for, in milliseconds
  std::function<void()> DuringWait;   // runs inside each wait
};

QTEST_MAIN(TestRichText)
#include "tst_rich_text.moc"
