// The program entry's application object: the last net of the general error report, the end of
// the program when the main window closes, and a beep that says nothing on standard error.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "tests/window/window_test_support.h"
#include "window/application.h"

namespace {

// An object whose event handler fails, as a handler with an unforeseen error would.
class TFailingReceiver : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("Disk full");
    return QObject::event(event);
  }
};

}  // namespace

class TestApplication : public QObject {
  Q_OBJECT

 private slots:
  // On a machine without a sound card (as where the tests run) the first beep printed the sound
  // library's eight lines; the beep now falls back without a word.
  void theFirstBeepPrintsNothing() {
    QTemporaryDir folder;
    const QString caught = folder.filePath("stderr");
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(QFile::encodeName(caught).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(saved >= 0 && file >= 0);
    dup2(file, STDERR_FILENO);
    close(file);
    SystemBeep();
    SystemBeep();
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    QFile printed(caught);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(printed.readAll()), QString());
  }

  void errorEscapingAnEventHandlerIsShownAndTheLoopGoesOn() {
    TWindowUnderTest window;
    FormEditProgram = window.Window.get();
    QString shown;
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
      shown = box->text();
      box->accept();
    });
    TFailingReceiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QTRY_COMPARE(shown, QString("Disk full"));
    bool later = false;
    QTimer::singleShot(0, [&] { later = true; });
    QTRY_VERIFY(later);
    FormEditProgram = nullptr;
  }

  void closingTheMainWindowEndsTheEventLoop() {
    TWindowUnderTest window;
    FormEditProgram = window.Window.get();
    QVERIFY(window.Show());
    QWidget progress;  // a secondary window left open does not keep the program alive
    progress.show();
    bool ended = false;
    QTimer::singleShot(0, [&] { window->Exit1->trigger(); });
    QTimer::singleShot(3000, [&] { if (!ended) qApp->exit(1); });
    int result = qApp->exec();
    ended = true;
    QCOMPARE(result, 0);
    QVERIFY(!window->isVisible());
    QVERIFY(window.Spirit->Calls.contains("ClosePort()"));
    FormEditProgram = nullptr;
  }
};

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TestApplication test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
