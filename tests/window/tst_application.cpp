// The program entry's application object: the last net of the general error report, and the end of
// the program when the main window closes.
#include <QMessageBox>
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
