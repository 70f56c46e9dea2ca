// The windows' size and place on an X display of the test's own, with openbox as the window
// manager (which reports the frame only after the first show), at scale factor 2 on a 1280 by
// 800 screen (where the window does not fit), and with no window manager at all. The desktop is chosen by
// KELVARO_TEST_DESKTOP: "openbox", "openbox-scale2" or "bare".
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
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
#include "tests/window/link_window.h"
#include "tests/window/file_test_support.h"
#include "tests/window/window_test_support.h"
#include "brick/brick_picture.h"
#include "brick/brick_window.h"
#include "sim/brick_thread.h"
#include "window/firmware_form.h"
#include "window/progress_forms.h"
#include "window/reference_window.h"
#include "window/watch_window.h"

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
QSize OuterSize(const QWidget* window) {
  return QSize(670, 513).boundedTo(window->screen()->availableGeometry().size());
}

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
        } else {
          QTRY_VERIFY2(
              Near(W->frameGeometry().center(), area.center()),
              qPrintable(QString("%1,%2").arg(W->frameGeometry().center().x()).arg(W->frameGeometry().center().y())));
    }
    QVERIFY(area.contains(W->frameGeometry().topLeft()));
    QVERIFY(area.contains(W->mapToGlobal(W->menuBar()->geometry().bottomLeft())));
    // Every control is in sight without scrolling, the strip under the editors too.
    auto* scroll = qobject_cast<QScrollArea*>(W->centralWidget());
    QVERIFY(scroll);
    QTRY_COMPARE(scroll->verticalScrollBar()->maximum() + scroll->horizontalScrollBar()->maximum(), 0);
    W->LabelSendProgress->setText("Sending: 342 of 1500 records, about 1 min 57 s left");
    W->LabelSendProgress->show();
    for (QWidget* control : {(QWidget*)W->Memo1, (QWidget*)W->Memo2, (QWidget*)W->Panel1,
                             (QWidget*)W->LabelSendProgress, (QWidget*)W->ButtonParam, (QWidget*)W->Label5}) {
      const QRect seen(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
      QVERIFY2(scroll->viewport()->rect().contains(seen),
               qPrintable(control->objectName() +
                          QString(" at %1,%2 %3x%4").arg(seen.x()).arg(seen.y()).arg(seen.width()).arg(seen.height())));
      QVERIFY(area.contains(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())));
    }
    W->LabelSendProgress->hide();
    // The link-test and poll panels open in sight too, moved up where their place would cut them.
    for (QToolButton* opener : {W->SpeedButtonInit, W->SpeedButtonPoll}) {
      opener->click();
      QFrame* panel = opener == W->SpeedButtonInit ? W->Panel2 : W->Panel3;
      QTRY_VERIFY(panel->isVisible());
      const QRect seen(panel->mapTo(scroll->viewport(), QPoint(0, 0)), panel->size());
      QVERIFY2(scroll->viewport()->rect().contains(seen), qPrintable(QString("%1,%2 %3x%4").arg(seen.x()).arg(seen.y())
                                                                         .arg(seen.width()).arg(seen.height())));
    }
  }

  // During a send, at the size the window opens with and under the window manager's frame, the
  // strip under the editors is read whole where the user looks, and it says how the send ended.
  void theStripIsInSightDuringASend() {
    cleanup();
    TLinkWindow w;
    if (WithWindowManager()) QTRY_COMPARE(w->frameGeometry().size(), OuterSize(w.Window.get()));
    w.Program({Record(28, {0}), Record(1, {0}), Record(56), Record(30, {0})});
    QLabel* strip = w->LabelSendProgress;
    auto* scroll = qobject_cast<QScrollArea*>(w->centralWidget());
    QVERIFY(scroll);
    QString read;
    QRect seen;
    w.Spirit->When("On", [&] {
      read = strip->isVisible() ? strip->text() : QString();
      seen = QRect(strip->mapTo(scroll->viewport(), QPoint(0, 0)), strip->size());
    });
    w->Download1->trigger();
    QVERIFY2(read.startsWith("Sending: 1 of 4 records, 0 of 1 blocks, about "), qPrintable(read));
    QVERIFY2(scroll->viewport()->rect().contains(seen), qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                                                       .arg(seen.x())
                                                                       .arg(seen.y())
                                                                       .arg(seen.width())
                                                                       .arg(seen.height())
                                                                       .arg(scroll->viewport()->width())
                                                                       .arg(scroll->viewport()->height())));
    QVERIFY(strip->fontMetrics().horizontalAdvance(read) <= strip->width());
    QVERIFY(strip->isVisible());
    QVERIFY2(strip->text().startsWith("Sent in "), qPrintable(strip->text()));
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
  }

  // Every window fits the screen's free area with its frame, whole and without scrolling, even at
  // scale 2 on 1280 by 800, and can be resized by the user.
  void everyWindowFitsTheFreeArea_data() {
    QTest::addColumn<QString>("window");
    for (const char* window : {"main", "watch", "reference", "firmware", "brick"})
      QTest::newRow(window) << QString(window);
  }

  void everyWindowFitsTheFreeArea() {
    QFETCH(QString, window);
    FormEditProgram = W;
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W));
    TBrickThread brick;
    std::unique_ptr<QWidget> own;
    QWidget* shown = W;
    if (window == "watch") {
      W->Watch1Click();
      shown = W->WatchWindow;
    } else if (window == "reference") {
      W->Reference1Click();
      shown = W->ReferenceWindow;
    } else if (window == "firmware") {
      own = std::make_unique<TFormFirmware>(W);
      shown = own.get();
      shown->show();
    } else if (window == "brick") {
      own = std::make_unique<TBrickWindow>(brick, "/dev/pts/0");
      shown = own.get();
      shown->show();
    }
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    if (WithWindowManager()) QTRY_VERIFY(shown->windowHandle()->frameMargins().top() > 0);
    QTest::qWait(200);
    const QRect area = shown->screen()->availableGeometry();
    const QRect frame = shown->frameGeometry();
    QTRY_VERIFY2(area.contains(shown->frameGeometry()),
                 qPrintable(QString("%1x%2 at %3,%4 in %5x%6").arg(frame.width()).arg(frame.height()).arg(frame.x())
                                .arg(frame.y()).arg(area.width()).arg(area.height())));
    // The reference opens beside the editor, not over it, where the screen has the room.
    if (window == "reference" && Desktop() != "openbox-scale2") {
      const QRect editor(W->Memo1->mapToGlobal(QPoint(0, 0)), W->Memo1->size());
      QTRY_VERIFY(!shown->frameGeometry().intersects(editor));
    }
    const QSize least = shown->minimumSizeHint().expandedTo(shown->minimumSize());
    QVERIFY2(least.width() <= area.width() && least.height() <= area.height(),
             qPrintable(QString("needs %1x%2").arg(least.width()).arg(least.height())));
    QVERIFY2(shown->minimumSize() != shown->maximumSize(), "the window cannot be resized");
    // On a small screen the simulated brick's picture is drawn smaller, whole, and the controls
    // beside it scroll up and down; everywhere else nothing scrolls.
    const bool small = area.height() < 600;
    for (auto* scroll : shown->findChildren<QScrollArea*>()) {
      if (scroll->window() != shown || !scroll->isVisible()) continue;
      QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
      if (!(window == "brick" && small)) QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
    }
    if (auto* brickWindow = qobject_cast<TBrickWindow*>(shown)) {
      TBrickPicture* picture = brickWindow->Picture;
      QVERIFY(area.contains(QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size())));
      for (TBrickButton button : {TBrickButton::OnOff, TBrickButton::Run, TBrickButton::Prgm, TBrickButton::View})
        QVERIFY(picture->rect().contains(picture->ButtonRect(button)));
      QCOMPARE(picture->Scale() < 1, small);
    }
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
                 qPrintable(QString("%1,%2 %3,%4")
                                .arg(FormPrinting->frameGeometry().center().x())
                                .arg(FormPrinting->frameGeometry().center().y())
                                .arg(W->frameGeometry().center().x())
                                .arg(W->frameGeometry().center().y())));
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
    QVERIFY2(
        box.height() <= screen.height() && box.width() <= screen.width(),
        qPrintable(
            QString("%1x%2 on %3x%4").arg(box.width()).arg(box.height()).arg(screen.width()).arg(screen.height())));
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
