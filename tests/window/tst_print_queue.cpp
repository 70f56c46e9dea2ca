// Printing on a real print queue: the test starts its own CUPS scheduler on a private socket
// with a PDF queue whose jobs land in the test's folder, and drives "&Print" of the real window
// against it: a job accepted with the editors' text, a queue that rejects jobs, a stopped queue
// and no printer at all, each told to the user with the queue's name and reason.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "tests/support/print_server.h"
#include "tests/window/file_test_support.h"
#include "tests/window/window_test_support.h"
#include "window/progress_forms.h"

namespace {

const QString Queue = "KelvaroPDF";
const QString BrokenQueue = "KelvaroBroken";

}  // namespace

class TestPrintQueue : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The test's own scheduler and nothing of the user's: no chosen printer, no personal options.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    qputenv("HOME", Home.path().toUtf8());
    if (!Server.Start()) QSKIP(qPrintable("the print scheduler cannot start here: " + Server.Failure));
    AddQueue();
    if (!FormPrinting) FormPrinting = new TFormPrinting;
  }

  void init() {
    U = std::make_unique<TWindowUnderTest>();
    W = U->Window.get();
    W->Wait = [this](std::chrono::milliseconds duration) {
      Waits << int(duration.count());
      if (DuringWait) DuringWait();
      QCoreApplication::processEvents();
    };
    QVERIFY(U->Show());
    W->Memo1->setPlainText("{turn on} On(Motor_A)\nSetFwd(Motor_B)");
    W->Memo2->setPlainText("#define(Speed,3)");
  }

  void cleanup() {
    DuringWait = nullptr;
    Waits.clear();
    W = nullptr;
    U.reset();
    if (!QueueRemoved) {
      Lp("cupsaccept", {Queue});
      Lp("cupsenable", {Queue});
      Lp("cancel", {"-a", Queue});
      Lp("lpadmin", {"-d", Queue});
    }
    for (const QString& job : QDir(Server.Out()).entryList(QDir::Files))
      QFile::remove(QDir(Server.Out()).filePath(job));
  }

  void aJobOnTheQueueHoldsTheEditorsText() {
    TModalScript script;
    W->Print1->trigger();
    QVERIFY2(script.Boxes.isEmpty(), qPrintable(script.Boxes.join(" | ")));
    QCOMPARE(Waits, (QList<int>{2000, 2000, 5000}));
    const QString job = WaitForJobFile();
    QVERIFY2(!job.isEmpty(), qPrintable(Run("lpstat", {"-W", "all", "-o"})));
    QStringList lines = Run("pdftotext", {"-layout", job, "-"}).remove(u'\f').split(u'\n');
    for (QString& line : lines) line = line.trimmed();
    QCOMPARE(lines.join(u'\n').trimmed(), QString("#define(Speed,3)\n\n{turn on} On(Motor_A)\nSetFwd(Motor_B)"));
    QVERIFY(Run("pdfinfo", {job}).contains(QRegularExpression("Title:\\s+Kelvaro Version 2.0\\n")));
  }

  // Turned away before anything is prepared, or when it stops taking jobs during the wait.
  void aQueueThatRejectsJobsIsReported_data() {
    QTest::addColumn<bool>("duringTheWait");
    QTest::newRow("before the print") << false;
    QTest::newRow("while it is prepared") << true;
  }
  void aQueueThatRejectsJobsIsReported() {
    QFETCH(bool, duringTheWait);
    const auto reject = [this] { Lp("cupsreject", {"-r", "Out of paper for the holidays", Queue}); };
    if (duringTheWait) DuringWait = [&] { if (Waits.size() == 1) reject(); };
    else reject();
    TModalScript script;
    script.Press(QMessageBox::Ok);
    W->Print1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(script.Boxes, QStringList{"Cannot print on the printer " + Queue +
                                       "\nIt is not accepting jobs: Out of paper for the holidays."});
    QCOMPARE(Waits, duringTheWait ? (QList<int>{2000, 2000}) : QList<int>());
    QVERIFY(!W->PrintBusy && W->Print1->isEnabled() && !FormPrinting->isVisible());
    QVERIFY(QDir(Server.Out()).isEmpty());
  }

  void aStoppedQueueIsReportedAndTheJobWaits() {
    Lp("cupsdisable", {"-r", "Toner being changed", Queue});
    TModalScript script;
    script.Press(QMessageBox::Ok);
    W->Print1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(script.Boxes, QStringList{"The print job waits on the printer " + Queue +
                                       "\nThe printer is stopped: Toner being changed. The job is printed once the "
                                       "printer is started again."});
    QVERIFY(!W->PrintBusy && W->Print1->isEnabled());
    QVERIFY(Run("lpstat", {"-o", Queue}).contains(Queue + "-"));
    Lp("cupsenable", {Queue});
    QVERIFY(!WaitForJobFile().isEmpty());
  }

  // A job that the print system takes and then aborts (its device is gone) is told after the wait.
  void aJobThePrintSystemAbortsIsReported() {
    Lp("lpadmin", {"-p", BrokenQueue, "-E", "-v", "pdffile:" + Server.Out() + "/gone", "-m", "raw"});
    Lp("lpadmin", {"-d", BrokenQueue});
    DuringWait = [this] {
      if (Waits.size() != 3) return;
      QElapsedTimer clock;
      clock.start();
      while (clock.elapsed() < 10000 && !Run("lpstat", {"-W", "not-completed", "-o"}).trimmed().isEmpty())
        QTest::qWait(20);
    };
    TModalScript script;
    script.Press(QMessageBox::Ok);
    W->Print1->trigger();
    QVERIFY2(script.Done(), qPrintable(Run("lpstat", {"-W", "all", "-l", "-o"})));
    // On a loaded machine the scheduler may abort the job before the last wait: the failure is
    // then told at once and that wait skipped, as after any failure.
    QVERIFY2(Waits == (QList<int>{2000, 2000, 5000}) || Waits == (QList<int>{2000, 2000}),
             qPrintable(QString::number(Waits.size())));
    QVERIFY2(script.Boxes.value(0).startsWith("The print job on the printer " + BrokenQueue +
                                              " was not printed\nThe print system aborted it"),
             qPrintable(script.Boxes.join(" | ")));
  }

  // Runs last: the queue goes, and with it the only printer.
  void noPrinterAtAllIsSaidBeforeThePreparing() {
    Lp("lpadmin", {"-x", Queue});
    Lp("lpadmin", {"-x", BrokenQueue});
    QueueRemoved = true;
    TModalScript script;
    script.Press(QMessageBox::Ok);
    W->Print1->trigger();
    QVERIFY(script.Done());
    QCOMPARE(script.Boxes, QStringList{"There is no default printer currently selected"});
    QVERIFY(Waits.isEmpty());
    QVERIFY(!W->PrintBusy && W->Print1->isEnabled() && !FormPrinting->isVisible());
  }

 private:
  void AddQueue() {
    int added = 0, chosen = 0;
    const QString output = Run("lpadmin", {"-p", Queue, "-E", "-v", "pdffile:" + Server.Out(), "-m", "raw"}, &added);
    Run("lpadmin", {"-d", Queue}, &chosen);
    QVERIFY2(added == 0 && chosen == 0, qPrintable(output));
  }

  void Lp(const QString& program, const QStringList& arguments) {
    int code = 0;
    const QString output = Run(program, arguments, &code);
    if (code != 0 && program != "cancel") qWarning("%s: %s", qPrintable(program), qPrintable(output));
  }

  // The file of the newest job, once the backend has written it whole.
  QString WaitForJobFile() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      const QStringList jobs = QDir(Server.Out()).entryList({"job-*.pdf"}, QDir::Files, QDir::Time);
      if (!jobs.isEmpty()) return QDir(Server.Out()).filePath(jobs.first());
      QTest::qWait(20);
    }
    return {};
  }

  bool QueueRemoved = false;  // the last test took the queues away
  QTemporaryDir Home;
  TPrintServer Server;
  std::unique_ptr<TWindowUnderTest> U;
  TFormEditProgram* W = nullptr;
  QList<int> Waits;                  // the waits asked for, in milliseconds
  std::function<void()> DuringWait;  // runs inside each wait
};

QTEST_MAIN(TestPrintQueue)
#include "tst_print_queue.moc"
