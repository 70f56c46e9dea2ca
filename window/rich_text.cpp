#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTemporaryFile>
#include <QTextEdit>

#include "document/document_files.h"
#include "base/on_exit.h"
#include "window/form_edit_program.h"
#include "printing/print_queue.h"
#include "window/progress_forms.h"

namespace {

constexpr auto PreparingWait = std::chrono::seconds(2);  // before formatting
constexpr auto FormattedWait = std::chrono::seconds(2);  // between formatting and saving or printing
constexpr auto FinishedWait = std::chrono::seconds(5);   // after saving or printing

// The default printer: Qt falls back to a PDF printer without a file when there is none.
bool IsMissingPrinter(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty();
}

QString CannotPrint(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty()) return QString("Cannot create file %1").arg(printer.outputFileName());
  return QString("Cannot print on the printer %1").arg(printer.printerName());
}

// The print system's name of the printer's queue, without an instance.
QString QueueName(const QPrinter& printer) { return printer.printerName().section(u'/', 0, 0); }

// Known before anything is prepared: no printer at all, or a queue that takes no jobs.
QString PrinterRefusal(const QPrinter* printer) {
  if (!printer || IsMissingPrinter(*printer)) return "There is no default printer currently selected";
  if (printer->outputFormat() != QPrinter::NativeFormat) return {};
  return PrintQueueRefusal(QueueName(*printer));
}

QTextCharFormat RunFormat(const TRichRun& run, const TRichTextStyle& style) {
  QTextCharFormat format;
  format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(false);
  format.setFontUnderline(false);
  format.setFontStrikeOut(false);
  format.setForeground(run.Comment ? style.CommentColor : style.TextColor);
  return format;
}

}  // namespace

void TFormEditProgram::WaitProcessingEvents(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

std::shared_ptr<QPrinter> TFormEditProgram::DefaultPrinter() {
  return std::make_shared<QPrinter>(QPrinter::HighResolution);
}

// Print and export share RichEdit1, so each refuses while either runs and both items stay
// disabled until it ends.
void TFormEditProgram::SaveAsrtffile1Click() {
  if (PrintBusy || RtfExportBusy) return;
  const QString path = RunFileDialog(SaveDialog2, SaveDialog2FileName);
  if (path.isEmpty()) {
    SetBusyCursor(crDefault);
    return;
  }
  RunRichTextJob(FormSaving, RtfExportBusy, "Now saving", [this, path](const TRichText& rich) {
    return WriteWholeFile(path, RichTextToRtf(rich, RichEdit1Style));
  });
}

void TFormEditProgram::Print1Click() {
  if (PrintBusy || RtfExportBusy) return;
  const std::shared_ptr<QPrinter> printer = PrinterFactory ? PrinterFactory() : nullptr;
  if (QString refusal = PrinterRefusal(printer.get()); !refusal.isEmpty()) {
    ShowFileError(refusal);
    return;
  }
  // The job's number, once the print system has it: what became of the job is asked after the wait.
  auto job = std::make_shared<int>(0);
  RunRichTextJob(
      FormPrinting, PrintBusy, "Now printing",
      [this, printer, job](const TRichText&) { return PrintRichEdit1(*printer, windowTitle(), *job); },
      [printer, job] { return *job > 0 ? PrintJobNotice(QueueName(*printer), *job) : QString(); });
}

template <class TForm>
void TFormEditProgram::RunRichTextJob(TForm*& form, bool& busy, const QString& finalText,
                                      const std::function<QString(const TRichText&)>& finish,
                                      const std::function<QString()>& afterwards) {
  if (!form) form = new TForm(this);
  busy = true;
  SetRichTextItemsEnabled(false);
  form->Label1->setText("Preparing the file");
  form->show();
  SetBusyCursor(crHourGlass);
  QString error;
  {
    // A failure releases the flag, the items, the window and the cursor before it is reported.
    TOnExit release{[&] {
      form->hide();
      busy = false;
      SetRichTextItemsEnabled(true);
      SetBusyCursor(crDefault);
    }};
    Wait(PreparingWait);
    const TRichText rich = FormatRichText(form->ProgressBar1);
    Wait(FormattedWait);
    form->Label1->setText(finalText);
    error = finish(rich);
    if (error.isEmpty()) Wait(FinishedWait);
    if (error.isEmpty() && afterwards) error = afterwards();
  }
  if (!error.isEmpty()) ShowFileError(error);
}

void TFormEditProgram::SetRichTextItemsEnabled(bool enabled) {
  if (SaveAsrtffile1) SaveAsrtffile1->setEnabled(enabled);
  if (Print1) Print1->setEnabled(enabled);
}

// The text is taken from the editors once; edits made while the bar moves change nothing.
// Each run gets its format in one step, while the bar and the pending events still go one
// character at a time, so the cost stays linear in the text.
TRichText TFormEditProgram::FormatRichText(QProgressBar* progressBar) {
  const TRichText rich = ::FormatRichText(EditorText(Memo1), EditorText(Memo2));
  RichEdit1Style.FontFace = Memo1->font().family();
  RichEdit1Style.FontHalfPoints = RtfHalfPointsOf(Memo1->font().pointSizeF(), Memo1->font().pixelSize());
  RichEdit1Style.TextColor = Memo1->palette().color(QPalette::Text);
  RichEdit1Style.CommentColor = CommentColor;

  RichEdit1->clear();
  RichEdit1->document()->setUndoRedoEnabled(false);  // a scratch buffer keeps no history
  RichEdit1->setFont(Memo1->font());
  RichEdit1->document()->setDefaultFont(Memo1->font());
  RichEdit1->setPlainText(rich.Text);
  // An empty range would turn the bar into a busy indicator.
  progressBar->setRange(0, std::max(1, int(rich.Text.size())));
  QTextCursor cursor(RichEdit1->document());
  // One edit block: the buffer is laid out once at the end, not again at every pending-event pass.
  cursor.beginEditBlock();
  for (const TRichRun& run : rich.Runs) {
    for (qsizetype p = run.Start; p < run.Start + run.Length; ++p) {
      progressBar->setValue(int(p));
      QCoreApplication::processEvents();
    }
    cursor.setPosition(int(run.Start));
    cursor.setPosition(int(run.Start + run.Length), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(RunFormat(run, RichEdit1Style));
  }
  cursor.endEditBlock();
  return rich;
}

// One job on the default printer, titled with the caption, over the printable area of its page;
// lines longer than the page wrap.
QString TFormEditProgram::PrintRichEdit1(QPrinter& printer, const QString& title, int& jobId) {
  std::unique_ptr<QTextDocument> document(RichEdit1->document()->clone());
  document->setDefaultFont(RichEdit1->document()->defaultFont());
  QTextOption option = document->defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document->setDefaultTextOption(option);
  // A page size in screen pixels lets the print scale the text to its size on paper.
  document->setPageSize(printer.pageLayout().paintRectPixels(96).size());
  if (printer.outputFormat() != QPrinter::NativeFormat) {
    printer.setDocName(title);
    document->print(&printer);
    return printer.printerState() == QPrinter::Error ? CannotPrint(printer) : QString();
  }
  return PrintOnQueue(*document, printer, title, jobId);
}

// A queue of the print system gets the job as a PDF file of the queue's page layout, sent here
// rather than by Qt's engine, which drops the print system's answer: a job turned away, or one
// that waits on a stopped queue, is told to the user.
QString TFormEditProgram::PrintOnQueue(QTextDocument& document, const QPrinter& printer, const QString& title,
                                       int& jobId) {
  QTemporaryFile file(QDir::tempPath() + "/kelvaro-print-XXXXXX.pdf");
  if (!file.open()) return CannotCreate(file.fileTemplate(), file.errorString());
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setOutputFileName(file.fileName());
  pdf.setPageLayout(printer.pageLayout());
  pdf.setDocName(title);
  document.print(&pdf);
  if (pdf.printerState() == QPrinter::Error) return CannotPrint(pdf);
  QString error;
  jobId = SubmitPdfJob(QueueName(printer), file.fileName(), title, printer.pageLayout().pageSize().key(), &error);
  if (jobId == 0) return error;
  return PrintJobNotice(QueueName(printer), jobId);
}
