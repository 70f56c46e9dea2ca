// The windows' size and place on an X display of the test's own, with openbox as the window
// manager (which reports the frame only after the first show), at scale factor 2 on a 1280 by
// 800 screen (where the window does not fit), and with no window manager at all. The desktop is chosen by KELVARO_TEST_DESKTOP:
// "openbox", "openbox-scale2" or "bare".
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "document/whole_files.h"
#include "tests/support/desktop_session.h"
#include "tests/window/file_test_support.h"
#include "tests/window/window_test_support.h"
#include "window/progress_forms.h"

namespace {

QString Desktop() { return qEnvironmentVariable("KELVARO_TEST_DESKTOP", "openbox"); }
bool WithWindowManager() { return Desktop().startsWith("openbox"); }

// A property of a window as xprop prints it.
QString WindowProperty(const QWidget* window, const char* name) {
  QProcess xprop;
  xprop.start("xprop", {"-id", QString::number(window->winId()), name});
  xprop.waitForFinished(5000);
  return QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
}

bool Near(QPoint a, QPoint b) { return (a - b).manhattanLength() <= 3; }

// 670 by 513, or the screen's free area where that is smaller.
QSize OuterSize(const QWidget* window) { return QSize(670, 513).boundedTo(window->screen()->availableGeometry().size()); }

}  // namespace

class TestWindowManager : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    U = std::make_unique<TWindowUnderTest>();
    W = U->Window.get();
  }
  void cleanup() {
    delete FormPrinting;
    FormPrinting = nullptr;
    FormEditProgram = nullptr;
    W = nullptr;
    U.reset();
  }

  // The outer size is 670 by 513 once the window manager has reported the frame, and the window
  // sits centred on the screen, title bar included. Where it does not fit, it takes the screen's
  // free area and its controls scroll.
  void mainWindowKeepsItsOuterSizeAndStaysOnTheScreen() {
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W));
    const QRect area = W->screen()->availableGeometry();
    if (WithWindowManager()) {
      QTRY_VERIFY(W->windowHandle()->frameMargins().top() > 0);
      QTRY_COMPARE(W->frameGeometry().size(), OuterSize(W));
    } else {
      QTest::qWait(300);
      QCOMPARE(W->size(), QSize(670, 513));
    }
    if (Desktop() == "openbox-scale2") {
      QCOMPARE(area.size(), QSize(640, 400));
      QTRY_COMPARE(W->frameGeometry(), area);
      auto* scroll = qobject_cast<QScrollArea*>(W->centralWidget());
      QVERIFY(scroll);
      QVERIFY(scroll->horizontalScrollBar()->maximum() > 0 && scroll->verticalScrollBar()->maximum() > 0);
      const QRect seen = scroll->viewport()->rect();
      QVERIFY(!seen.contains(W->Memo2->geometry()));  // the lower right corner is out of sight at first
      for (QScrollBar* bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()}) bar->setValue(bar->maximum());
      const auto memo2 = [&] { return QRect(W->Memo2->mapTo(scroll->viewport(), QPoint(0, 0)), W->Memo2->size()); };
      QTRY_VERIFY(seen.contains(memo2()));  // scrolled to the end, it is
    } else {
      QTRY_VERIFY2(Near(W->frameGeometry().center(), area.center()),
                   qPrintable(QString("%1,%2").arg(W->frameGeometry().center().x()).arg(W->frameGeometry().center().y())));
    }
    QVERIFY(area.contains(W->frameGeometry().topLeft()));
    QVERIFY(area.contains(W->mapToGlobal(W->menuBar()->geometry().bottomLeft())));
  }

  // A progress window opens centred on the main window, and asks the window manager for a title
  // and no frame buttons: nothing to close, minimise or maximise it with.
  void progressWindowOpensCentredOnTheMainWindowWithoutFrameButtons() {
    FormEditProgram = W;
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W));
    if (WithWindowManager()) QTRY_COMPARE(W->frameGeometry().size(), OuterSize(W));
    QTest::qWait(300);  // the main window has taken its place
    FormPrinting = new TFormPrinting(W);
    FormPrinting->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormPrinting));
    QTRY_VERIFY2(Near(FormPrinting->frameGeometry().center(), W->frameGeometry().center()),
                 qPrintable(QString("%1,%2 %3,%4").arg(FormPrinting->frameGeometry().center().x()).arg(FormPrinting->frameGeometry().center().y())
                                .arg(W->frameGeometry().center().x()).arg(W->frameGeometry().center().y())));
    // The Motif hints say which frame functions the window allows: moving only, no close,
    // minimise or maximise (0x20, 0x08, 0x10); the window manager offers no resizing.
    const QStringList motif = WindowProperty(FormPrinting, "_MOTIF_WM_HINTS").section('=', 1).split(',');
    QCOMPARE(motif.size(), 5);
    const uint flags = motif[0].trimmed().toUInt(nullptr, 16), functions = motif[1].trimmed().toUInt(nullptr, 16);
    QVERIFY(flags & 0x1);
    QCOMPARE(functions & (0x1 | 0x8 | 0x10 | 0x20), 0u);
    QVERIFY(WindowProperty(FormPrinting, "_NET_WM_WINDOW_TYPE").contains("_NET_WM_WINDOW_TYPE_UTILITY"));
    if (WithWindowManager()) {
      const QString allowed = WindowProperty(FormPrinting, "_NET_WM_ALLOWED_ACTIONS");
      QVERIFY2(!allowed.contains("MAXIMIZE") && !allowed.contains("RESIZE"), qPrintable(allowed));
    }
    W->move(W->pos() + QPoint(-100, -50));
    FormPrinting->hide();
    QTest::qWait(100);
    FormPrinting->show();
    QTRY_VERIFY(Near(FormPrinting->frameGeometry().center(), W->frameGeometry().center()));
  }

  // The offer of a hidden file says the most there is to say (shorter, older, in UTF-8, beside a
  // program deep in folders) and still fits the screen with its buttons.
  void theOfferOfAHiddenFileFitsTheScreen() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("home/Documents/robots/projects/line follower/second try");
    QVERIFY(QDir().mkpath(folder));
    const QString program = folder + "/line follower with two sensors.KLX";
    QVERIFY(PutFile(program, QByteArray("Wait(100)\r\n").repeated(60)));
    const QString hidden = HiddenFilePrefix(program) + "Ab12Cd";
    QVERIFY(PutFile(hidden, "\xEF\xBB\xBFOn(A) { \xCE\xA9 }\r\n"));
    QFile file(hidden);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
    file.close();
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W));
    QRect box;
    QRect screen;
    QString said;
    TModalScript script;
    script.ChooseFile(program).Then([&](QWidget* modal) {
      auto* shown = qobject_cast<QMessageBox*>(modal);
      if (!shown || !QTest::qWaitForWindowExposed(shown)) return false;
      box = shown->frameGeometry();
      screen = shown->screen()->availableGeometry();
      said = shown->text();
      QMetaObject::invokeMethod(shown, [shown] { shown->button(QMessageBox::Ignore)->click(); }, Qt::QueuedConnection);
      return true;
    });
    W->Open1->trigger();
    QVERIFY(script.Done());
    QVERIFY2(said.contains("shorter") && said.contains("older") && said.contains("UTF-8"), qPrintable(said));
    QVERIFY2(box.height() <= screen.height() && box.width() <= screen.width(),
             qPrintable(QString("%1x%2 on %3x%4").arg(box.width()).arg(box.height()).arg(screen.width()).arg(screen.height())));
  }

 private:
  std::unique_ptr<TWindowUnderTest> U;
  TFormEditProgram* W = nullptr;
};

int main(int argc, char** argv) {
  TDesktopSession session;
  const bool scaled = Desktop() == "openbox-scale2";
  if (!session.StartX(scaled ? "1280x800x24" : "1280x1024x24", WithWindowManager())) {
    std::printf("SKIP: no X display of our own: %s\n", qPrintable(session.Reason()));
    return SkippedExitCode;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  if (scaled) qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  TestWindowManager test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_window_manager.moc"
