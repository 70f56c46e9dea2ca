// The main window: start-up, layout, what a person reads in it (grounds, whole lines, popups,
// fonts), menus, the change rule, the Project menu, the busy cursor, the general error report and
// closing.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>

#include "tests/window/window_test_support.h"
#include "window/debug_margin.h"
#include "window/main_layout.h"
#include "window/pictures.h"

namespace {

// The contrast of two colours as the accessibility guidelines count it: 1 (none) to 21.
double Contrast(const QColor& a, const QColor& b) {
  // The luminance is the sum of the three channels made linear again, weighted by how bright each
  // looks. The weights add up to 1, so black gives 0 and white gives 1.
  auto luminance = [](const QColor& c) {
    // Channel values run from 0 to 1. The darkest ones lie on the straight part of the sRGB curve,
    // where the power formula does not apply.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05 keeps
  // black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colours a picture of the control shows most and second most: its ground and its text.
QList<QColor> CommonestColours(const QImage& image) {
  // A colour met for the first time is entered with a count of 0 before it is raised.
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  QList<QRgb> colours = counts.keys();
  // Colours with equal counts may come in either order, so callers can rely only on clear
  // majorities.
  std::sort(colours.begin(), colours.end(), [&](QRgb a, QRgb b) { return counts[a] > counts[b]; });
  QList<QColor> result;
  // A picture of one colour gives a list of one entry. A caller that reads the second with
  // value(1) then gets an invalid colour, which fails its comparison instead of reading past the
  // end.
  for (QRgb c : colours.mid(0, 2)) result << QColor(c);
  return result;
}

}  // namespace

// Qt Test runs init and cleanup around every test function and every data row, so each starts with
// a fresh window and scripted brick. Tests that need other conditions call Stop and Start
// themselves; the cleanup that follows works with whatever they leave.
class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  // The default is a tower that does not answer, which the tests of an idle window rely on.
  void init() { Start(false); }
  void cleanup() { Stop(); }

  void startsWithEmptyDocumentAndNoTower() {
    QVERIFY(U->Show());
    QCOMPARE(W->windowTitle(), QString("Kelvaro Version 2.0"));
    QVERIFY(W->Memo1->hasFocus());
    QVERIFY(W->Memo1->toPlainText().isEmpty());
    QVERIFY(W->Memo2->toPlainText().isEmpty());
    QVERIFY(!W->Document.Modified());
    QVERIFY(!W->CheckBox3->isChecked());
    QVERIFY(!W->CheckBox1->isChecked());
    QVERIFY(!W->CheckBox2->isChecked());
    QVERIFY(!U->Spirit->Calls.contains("PBTxPower(1)"));
    QVERIFY(W->Session.WatchdogRunning());
    // The count is read in the duration's own unit, so a changed unit shows here as well as a
    // changed length.
    QCOMPARE(W->Session.WatchdogInterval().count(), 300000);
    QCOMPARE(W->Session.PollInterval(), W->Session.PollInterval());
    QCOMPARE(W->Session.PollInterval(), 10);
    // A link panel passes either when it has not been made or when it exists but is not shown.
    if (W->Panel2) QVERIFY(!W->Panel2->isVisible());
    if (W->Panel3) QVERIFY(!W->Panel3->isVisible());
  }

  void startsOnLineWithLongRangeWhenTheBrickAnswers() {
    // This replaces the window that init made with one whose brick answers.
    Start(true);
    QVERIFY(U->Show());
    QVERIFY(W->CheckBox3->isChecked());
    // The list is searched for the whole text of the call, so the count of 1 also rules out a
    // second switch to long range.
    QCOMPARE(U->Spirit->Calls.count("PBTxPower(1)"), 1);
  }

  void controlErrorAtStartUpIsReportedAndTheDocumentIsReset() {
    // The fixture's window goes first, because this test builds its own with a brick that fails
    // during start-up. Cleanup later finds nothing to delete, which is harmless.
    Stop();
    QString shown;
    // The answer is prepared before the window is shown: the box is modal and would otherwise hold
    // up the test.
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
      shown = box->text();
      box->accept();
    });
    auto spirit = std::make_unique<TScriptedSpirit>();
    // The failure has to be scripted before the next line, which moves the brick into the window
    // and leaves this pointer null.
    spirit->RaiseOn("PBTxPower", "Tower not responding");
    TFormEditProgram window(std::move(spirit));
    window.show();
    // Start-up tests the link from the event loop, so the test keeps events running until that is
    // done. By then the box has been answered and its text stored.
    QVERIFY(QTest::qWaitFor([&] { return !window.Session.StartupLinkTestPending(); }));
    QCOMPARE(shown, QString("Tower not responding"));
    QVERIFY(!window.CheckBox3->isChecked());
    QCOMPARE(window.windowTitle(), QString("Kelvaro Version 2.0"));
    QVERIFY(!window.Document.Modified());
  }

  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("shown");
    // A place is counted from the control's own parent. A child of Panel1 at 8, 8 therefore lies
    // at 434, 8 in the client area, since the panel starts at 426, 0.
    auto row = [](const char* name, QRect place, bool shown) {
      QTest::newRow(name) << QString(name) << place << shown;
    };
    // The four numbers are left, top, width and height. Both editors end at the same height, 1 +
    // 465 = 209 + 257 = 466, and Memo2 starts where the 209 rows of Panel1 end.
    row("Memo1", {0, 1, 425, 465}, true);
    row("Memo2", {426, 209, 233, 257}, true);
    row("Panel1", {426, 0, 233, 209}, true);
    row("CheckBox3", {8, 8, 17, 17}, true);
    row("CheckBox1", {8, 32, 17, 17}, true);
    row("CheckBox2", {8, 56, 17, 17}, true);
    row("SpeedButtonInit", {106, 27, 25, 25}, true);
    row("SpeedButtonPoll", {131, 27, 25, 25}, true);
    row("ListBox1", {96, 54, 129, 19}, true);
    row("ComboBoxCommands", {16, 80, 193, 24}, true);
    row("ButtonCommand", {68, 112, 112, 25}, true);
    row("ComboBoxParameter", {16, 144, 193, 24}, true);
    row("ButtonParam", {69, 176, 113, 25}, true);
    row("Label5", {4, 173, 65, 33}, true);
    row("Image1", {41, 188, 17, 16}, true);
  }

  void layout() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, shown);
    QVERIFY(U->Show());
    const QMap<QString, QWidget*> controls = {
        {"Memo1", W->Memo1}, {"Memo2", W->Memo2}, {"Panel1", W->Panel1}, {"CheckBox3", W->CheckBox3},
        {"CheckBox1", W->CheckBox1}, {"CheckBox2", W->CheckBox2}, {"SpeedButtonInit", W->SpeedButtonInit},
        {"SpeedButtonPoll", W->SpeedButtonPoll}, {"ListBox1", W->ListBox1},
        {"ComboBoxCommands", W->ComboBoxCommands}, {"ButtonCommand", W->ButtonCommand},
        {"ComboBoxParameter", W->ComboBoxParameter}, {"ButtonParam", W->ButtonParam},
        {"Label5", W->Label5}, {"Image1", W->Image1}};
    // A name missing from the map gives null, so a mistyped row fails at the next check instead of
    // crashing.
    QWidget* control = controls.value(name);
    QVERIFY(control);
    // Where the client area is too small for the whole layout (at scale 2) the editors give up
    // rows and columns; the panel's own controls keep their places.
    const QSize client = W->Memo1->parentWidget()->size();
    // The condition picks out the controls that share Memo1's parent; the others are compared with
    // the fixed numbers at any window size.
    if (control->parentWidget() == W->Memo1->parentWidget() && (client.width() < 670 || client.height() < 487)) {
      // Here the expected place comes from the layout function itself, so the row proves only that
      // the window applies what MainPlaces computes for this client size.
      const TMainPlaces fitted = MainPlaces(client);
      place = name == "Memo1" ? fitted.Memo1 : name == "Memo2" ? fitted.Memo2 : fitted.Panel1;
    }
    QCOMPARE(control->geometry(), place);
    // isVisible is true only if all the parents are shown as well.
    QCOMPARE(control->isVisible(), shown);
  }

  // Made larger by the user, the window gives the room to the editors; the panel keeps its size
  // beside them and the strip stays under them.
  void theEditorsGrowWithTheWindow() {
    QVERIFY(U->Show());
    // From a window that opened smaller, the added pixels need not reach the editors one for one,
    // and the sums below would not hold.
    if (W->frameGeometry().size() != QSize(670, 513)) QSKIP("the window opened cut to a small screen");
    const QSize before = W->size();
    const QRect memo1 = W->Memo1->geometry(), memo2 = W->Memo2->geometry(), panel = W->Panel1->geometry();
    W->resize(before + QSize(100, 120));
    // The new size may take effect only as events run, so this first comparison is retried and the
    // ones after it are not. Only the right and bottom edges move: 425 by 465 becomes 525 by 585.
    QTRY_COMPARE(W->Memo1->geometry(), memo1.adjusted(0, 0, 100, 120));
    // The left and right edges both move by 100, so Memo2 keeps its width and only gains height.
    QCOMPARE(W->Memo2->geometry(), memo2.adjusted(100, 0, 100, 120));
    QCOMPARE(W->Panel1->geometry(), panel.translated(100, 0));
    // bottom() is the last row inside the rectangle, so adding 2 leaves one empty row. With Memo1
    // on rows 1 to 465, the strip starts at 467.
    QCOMPARE(W->LabelSendProgress->geometry().top(), W->Memo1->geometry().bottom() + 2);
    W->resize(before);
    // Going back to the old size must give the old places, which shows that the layout depends on
    // the size alone and adds nothing up from one resize to the next.
    QTRY_COMPARE(W->Memo1->geometry(), memo1);
  }

  // The debugger's margin takes Memo1's left columns wherever the layout puts Memo1, and gives them
  // back; its strip of variables stands where the strip under the editors stands.
  void theDebuggersMarginAndStripFollowTheLayout() {
    QVERIFY(U->Show());
    const QRect memo1 = W->Memo1->geometry();
    W->DebugMargin->Follow(true);
    QCOMPARE(W->DebugMargin->geometry(), QRect(memo1.topLeft(), QSize(TDebugMargin::kWidth, memo1.height())));
    // Only the left edge gives way; Memo1's right edge stays where the layout put it.
    QCOMPARE(W->Memo1->geometry(), memo1.adjusted(TDebugMargin::kWidth, 0, 0, 0));
    QCOMPARE(W->DebugStrip->geometry(), W->LabelSendProgress->geometry());
    W->resize(W->size() + QSize(100, 120));
    // A changed height is the sign that the new layout has been applied. The left edge would not
    // serve, because this resize leaves it where it is.
    QTRY_VERIFY(W->Memo1->geometry().height() != memo1.height());
    // right() is the last column inside the margin, so adding 1 gives the first column of Memo1:
    // the two touch without a gap or an overlap.
    QCOMPARE(W->DebugMargin->geometry().right() + 1, W->Memo1->geometry().left());
    QCOMPARE(W->DebugMargin->geometry().top(), W->Memo1->geometry().top());
    QCOMPARE(W->DebugMargin->height(), W->Memo1->height());
    QCOMPARE(W->DebugStrip->geometry(), W->LabelSendProgress->geometry());
    // The left edge is taken from the margin before it is switched off, because that is where
    // Memo1 has to return.
    const int left = W->DebugMargin->geometry().left();
    W->DebugMargin->Follow(false);
    QCOMPARE(W->Memo1->geometry().left(), left);
  }

  void windowAndEditorLook() {
    QVERIFY(U->Show());
    // 670 by 513, or the screen's free area where that is smaller (the offscreen screen at scale 2)
    QCOMPARE(W->frameGeometry().size(), QSize(670, 513).boundedTo(W->screen()->availableGeometry().size()));
    QVERIFY(!(W->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(W->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(W->menuBar()->geometry().bottom() < W->centralWidget()->geometry().top());
    for (QPlainTextEdit* editor : {W->Memo1, W->Memo2}) {
      // Both sides are resolved to the face really used, so on a machine without Arial the
      // substitute is compared with itself.
      QCOMPARE(QFontInfo(editor->font()).family(), QFontInfo(QFont("Arial")).family());
      // pixelSize() is -1 for a font sized in points, so this also proves that the size is set in
      // pixels and does not depend on the screen's resolution.
      QCOMPARE(editor->font().pixelSize(), 15);
      QCOMPARE(editor->palette().color(QPalette::Text), QColor(Qt::black));
      QCOMPARE(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
      QCOMPARE(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
      QCOMPARE(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    // The three check boxes only show a state: being disabled they ignore clicks, while the
    // program can still set them.
    for (QCheckBox* indicator : {W->CheckBox1, W->CheckBox2, W->CheckBox3}) QVERIFY(!indicator->isEnabled());
    QCOMPARE(W->Label2->text(), QString("OnLine"));
    QCOMPARE(W->Label3->text(), QString("Checked"));
    QCOMPARE(W->Label4->text(), QString("Downloaded"));
    QCOMPARE(W->Label5->text(), QString("User defined strings"));
    QCOMPARE(W->SpeedButtonInit->toolTip(), QString("Initialization Test"));
    QCOMPARE(W->SpeedButtonPoll->toolTip(), QString("Poll Information"));
    QVERIFY(!W->SpeedButtonInit->icon().isNull());
    QVERIFY(!W->Image1->pixmap().isNull());
    QCOMPARE(W->ComboBoxCommands->count(), 66);
    QCOMPARE(W->ComboBoxParameter->count(), 77);
    // The lists have their rows, yet nothing is chosen at the start.
    QVERIFY(W->ComboBoxCommands->currentText().isEmpty());
    QVERIFY(W->ComboBoxParameter->currentText().isEmpty());
    QCOMPARE(W->ComboBoxCommands->font().pixelSize(), 13);
    QVERIFY(W->ComboBoxCommands->font().bold());
    QCOMPARE(W->RichEdit1->lineWrapMode(), QTextEdit::NoWrap);
  }

  // Both result colours, lime and red, read clearly on what the group box shows behind them,
  // and the failure line really is painted in red on that ground.
  void resultLinesReadOnTheGroupBoxGround() {
    QVERIFY(U->Show());
    // The click runs the whole initialization test before it returns, so the result line can be
    // read at once.
    W->SpeedButtonInit->click();  // no tower: "Port Com not ready"
    QCOMPARE(W->LabelCom->text(), QString("Port Com not ready"));
    const QColor ground = W->GroupBoxInit->palette().color(QPalette::Window);
    // Without automatic filling the palette's ground would not be painted, and the contrasts
    // computed from it would say nothing about the screen.
    QVERIFY(W->GroupBoxInit->autoFillBackground());
    // Red decides which grounds pass. Its luminance is 0.2126, so black gives it 0.2626 / 0.05 =
    // 5.25, while even white gives only 1.05 / 0.2626 = 4.0. The ground has to be nearly black, on
    // which lime passes as well.
    for (const QColor& line : {QColor(0, 255, 0), QColor(255, 0, 0)})
      QVERIFY2(Contrast(line, ground) >= 4.5, qPrintable(line.name()));
    QCOMPARE(W->Panel2->palette().color(QPalette::Window), QColor(255, 0, 0));

    // The grabbed picture includes the controls inside the box, so the text is looked at as it is
    // really painted.
    const QImage shown = W->GroupBoxInit->grab().toImage();
    // The label's place is cut to the box, so that no pixels from outside the picture are counted.
    const QRect place = W->LabelCom->geometry() & W->GroupBoxInit->rect();
    // At scale 2 the picture has twice the pixels each way, so a label at 10, 20 is found at 20,
    // 40. Without the ratio the wrong part would be cut out.
    const qreal ratio = shown.devicePixelRatio();
    const QList<QColor> line =
        CommonestColours(shown.copy(QRectF(place.topLeft() * ratio, place.size() * ratio).toRect()));
    // The letters cover fewer pixels than the space around them, so the ground comes first and the
    // text colour second. Smoothed edges are spread over several mixed shades.
    QCOMPARE(line.value(0), ground);
    QCOMPARE(line.value(1), QColor(255, 0, 0));
    const QColor caption = W->GroupBoxInit->palette().color(QPalette::WindowText);
    QVERIFY(Contrast(caption, ground) >= 4.5);
  }

  // A dark theme changes the controls' grounds, but the editors stay black on white as the window
  // gives them, both the ground and the text.
  void editorsReadTheSameUnderADarkTheme() {
    // The old window goes before the palette changes, so that the one under test is built under
    // the dark theme from the start.
    Stop();
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(220, 220, 220));
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    QApplication::setPalette(dark);
    Start(false);
    QVERIFY(U->Show());
    for (QPlainTextEdit* editor : {W->Memo1, W->Memo2}) {
      QCOMPARE(editor->palette().color(QPalette::Base), QColor(Qt::white));
      QCOMPARE(editor->palette().color(QPalette::Text), QColor(Qt::black));
      // The painted pixel is checked as well as the palette. The document is empty, so this spot
      // shows the ground.
      QCOMPARE(editor->viewport()->grab().toImage().pixelColor(5, 5), QColor(Qt::white));
    }
    // The list takes the dark ground, which proves that the theme reached the window and that the
    // white editors are the window's own doing.
    QCOMPARE(W->ListBox1->palette().color(QPalette::Base), QColor(30, 30, 30));
    Stop();
    // The palette belongs to the whole application and would otherwise carry over into the tests
    // that follow.
    QApplication::setPalette(before);
    Start(false);
  }

  // The one-line code list shows its first line whole and nothing of the second.
  void codeListShowsOneWholeLine() {
    QVERIFY(U->Show());
    W->ListBox1->addItems({"52 -1 -1 -1 -1 -1 ", "10 2 -1 -1 -1 -1 "});
    // The list gets a chance to lay out its new rows before they are measured.
    QCoreApplication::processEvents();
    const QRect visible = W->ListBox1->viewport()->rect();
    const QRect first = W->ListBox1->visualItemRect(W->ListBox1->item(0));
    const QRect second = W->ListBox1->visualItemRect(W->ListBox1->item(1));
    // Row rectangles are given in the viewport's coordinates, so they can be compared with its
    // area directly.
    QVERIFY(visible.contains(first));
    QVERIFY(!visible.intersects(second));
    // A row could fit while its letters are taller than the row, so the font's height is checked
    // too.
    QVERIFY(W->ListBox1->fontMetrics().height() <= visible.height());
  }

  // The popups of both pick lists are wide enough for their longest row.
  void pickListPopupsShowTheirRowsWhole() {
    QVERIFY(U->Show());
    for (QComboBox* list : {W->ComboBoxCommands, W->ComboBoxParameter}) {
      list->showPopup();
      QAbstractItemView* rows = list->view();
      // The rows are measured only once the popup is on the screen, since its width is settled by
      // opening it.
      QTRY_VERIFY(rows->isVisible());
      int widest = 0;
      for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, rows->fontMetrics().horizontalAdvance(list->itemText(i)));
      // Each list needs at least 4 pixels beyond its longest text.
      QVERIFY2(rows->viewport()->width() >= widest + 4,
               qPrintable(QString("%1 < %2").arg(rows->viewport()->width()).arg(widest)));
      QVERIFY(rows->window()->width() >= list->width());
      // Both rectangles are in global coordinates; a popup widened for its rows must still not run
      // off the screen.
      QVERIFY(list->screen()->geometry().contains(rows->window()->geometry()));
      list->hidePopup();
    }
  }

  // Menus, message boxes and dialogs read in the window's own face and size.
  void menusAndDialogsShareTheWindowFont() {
    QVERIFY(U->Show());
    const QFontInfo window = W->fontInfo();
    QCOMPARE(window.family(), QFontInfo(QFont("Arial")).family());
    // The box and the dialog are never shown, only asked for the font they take with W as their
    // parent. They are destroyed at the end of this test, before W, so W does not delete them a
    // second time.
    QMessageBox box(QMessageBox::Critical, "Error", "already occupied", QMessageBox::Ok, W);
    QFontDialog dialog(W);
    for (QWidget* other : {static_cast<QWidget*>(W->menuBar()), static_cast<QWidget*>(W->File1),
                           static_cast<QWidget*>(W->Project1), static_cast<QWidget*>(&box),
                           static_cast<QWidget*>(&dialog), static_cast<QWidget*>(W->ButtonCommand)}) {
      // The resolved font is compared, not the requested one, since that is what a person sees.
      const QFontInfo used = other->fontInfo();
      QCOMPARE(used.family(), window.family());
      QCOMPARE(used.pixelSize(), window.pixelSize());
    }
  }

  // Captions, button texts and check labels fit their controls at any font resolution: the
  // captions are sized with the controls, which are placed in pixels.
  void captionsFitTheirControls() {
    QVERIFY(U->Show());
    // 8 points at 96 dots per inch, whatever the screen's resolution
    QVERIFY2(std::abs(W->fontInfo().pixelSize() - 11) <= 1, qPrintable(QString::number(W->fontInfo().pixelSize())));
    QVERIFY(W->fontMetrics().height() <= 14);
    // The search goes through all levels, so buttons inside hidden panels are measured too. Each
    // needs 6 pixels beyond its text.
    for (QPushButton* button : W->findChildren<QPushButton*>())
      QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 6 <= button->width(),
               qPrintable(button->text()));
    // A caption may stand beside the code list or above it. right() and bottom() lie inside the
    // caption, so the strict comparison excludes any shared pixel.
    for (QLabel* label : {W->Label2, W->Label3, W->Label4})
      QVERIFY2(label->geometry().right() < W->ListBox1->geometry().left() ||
                   label->geometry().bottom() < W->ListBox1->geometry().top(),
               qPrintable(label->text()));
    QVERIFY(W->Label4->geometry().bottom() < W->ComboBoxCommands->geometry().top());
    // The lines are measured with a long failure text, not with what they show at the moment.
    for (QLabel* line : {W->LabelCom, W->LabelCabling, W->LabelHardware, W->LabelPBAlive})
      QVERIFY(line->fontMetrics().horizontalAdvance("Hardware FAIL! Please control the cabling.") <= line->width());
    // The text is wrapped at Label5's width of 65. The 100 rows leave it room to grow downwards,
    // so the result is the height it needs, which must fit the label's 33.
    QVERIFY(W->Label5->fontMetrics()
                .boundingRect(QRect(0, 0, 65, 100), Qt::TextWordWrap, "User defined strings")
                .height() <= 33);
  }

  void memo1IsFirstInTheTabOrder() {
    QVERIFY(U->Show());
    // Walking forward from the window, the first control the Tab key reaches is Memo1.
    QWidget* next = W;
    // The focus chain is a ring through all the window's widgets, including those the Tab key
    // passes over, hence the three conditions. The step comes before the test, so W itself is not
    // the first candidate.
    do next = next->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled());
    QCOMPARE(next, static_cast<QWidget*>(W->Memo1));
  }

  void menusHoldTheirItemsWithoutShortcuts() {
    QStringList captions;
    for (QAction* entry : W->menuBar()->actions()) {
      QStringList items;
      // An entry without a menu of its own has a null menu and is listed by its caption alone.
      if (entry->menu())
        for (QAction* item : entry->menu()->actions()) {
          // The letters marked with & in the captions are not shortcuts; they work only through
          // the open menu or with Alt.
          QVERIFY(item->shortcut().isEmpty());
          items << item->text();
        }
      captions << entry->text() + (items.isEmpty() ? "" : ": " + items.join(", "));
    }
    // One comparison fixes the captions, their order and their marked letters, so a new or moved
    // item has to be entered here.
    QCOMPARE(
        captions,
        QStringList({"&File: &New, &Open, Open e&xample..., &Save, Save &As, Save As &Rich Text File, &Print, &Exit",
                     "&Edit: Cu&t, &Copy, &Paste, &Font, Co&mment-color",
                     "&Project: Chec&k, Se&nd, Firmware..., Watch..., Remote control..., &Tower port..., Simulated "
                     "brick, Pause, Step, Continue",
                     "&About: About this program, RCX Code reference"}));
    QCOMPARE(W->AboutMenu->menuAction()->text(), QString("&About"));
  }

  void everyEditClearsTheCheckedState_data() {
    QTest::addColumn<bool>("inMemo2");
    QTest::newRow("source") << false;
    QTest::newRow("user strings") << true;
  }

  void everyEditClearsTheCheckedState() {
    QFETCH(bool, inMemo2);
    QVERIFY(U->Show());
    // The state after a successful check and download is set by hand, so the test needs neither a
    // real program nor a brick.
    W->CheckBox1->setChecked(true);
    W->CheckBox2->setChecked(true);
    W->ListBox1->addItem("52 -1 -1 -1 -1 -1 ");
    W->Checker.Program.CommandCount = 5;
    QPlainTextEdit* editor = inMemo2 ? W->Memo2 : W->Memo1;
    editor->setFocus();
    // Real key events are sent, so the edit takes the same path as a user's typing.
    QTest::keyClicks(editor, "x");
    QCOMPARE(editor->toPlainText(), QString("x"));
    QVERIFY(W->Document.Modified());
    QVERIFY(!W->CheckBox1->isChecked());
    QVERIFY(!W->CheckBox2->isChecked());
    QCOMPARE(W->ListBox1->count(), 0);
    // The edit clears what the window shows, but the checker keeps the program it last built.
    QCOMPARE(W->Checker.Program.CommandCount, 5);
  }

  void projectMenuIsDisabledForABlankSource_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("sourceAfter");
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("blanks") << "   " << false << "";
    QTest::newRow("blank lines") << " \n\n  \n" << false << "";
    // Only spaces and line ends count as blank. A tab or a no-break space keeps the menu items
    // enabled and stays in the source.
    QTest::newRow("a tab") << "\t" << true << "\t";
    QTest::newRow("a no-break space") << QString(QChar(0xA0)) << true << QString(QChar(0xA0));
    // Leading blanks before code are kept; only a source that is blank throughout is emptied.
    QTest::newRow("code") << "  Endloop()" << true << "  Endloop()";
  }

  void projectMenuIsDisabledForABlankSource() {
    QFETCH(QString, source);
    QFETCH(bool, enabled);
    QFETCH(QString, sourceAfter);
    QVERIFY(U->Show());
    W->Memo1->setPlainText(source);
    // popup() returns at once, unlike exec(), and announces the opening to its listeners first.
    // The items are therefore read after the menu has been opened and hidden.
    W->Project1->popup(W->mapToGlobal(QPoint(0, 0)));
    W->Project1->hide();
    QCOMPARE(W->Check1->isEnabled(), enabled);
    QCOMPARE(W->Download1->isEnabled(), enabled);
    // toPlainText would turn a no-break space into an ordinary one, and the row that expects it
    // kept would fail.
    QCOMPARE(TFormEditProgram::EditorText(W->Memo1), sourceAfter);
  }

  void busyCursorCoversTheWorkingControlsOnly() {
    QVERIFY(U->Show());
    // The pointer of the result field is noted beforehand, because the test asks only that it does
    // not change.
    const Qt::CursorShape resultPointer = W->EditResult->cursor().shape();
    W->SetBusyCursor(TFormEditProgram::crHourGlass);
    // The text areas of editors and lists are viewports with their own pointer, and an editable
    // pick list has a line edit inside, so these inner widgets are checked themselves.
    const QList<QWidget*> busy = {W, W->ButtonCommand, W->CheckBox3, W->Panel1, W->SpeedButtonPoll,
                                  W->Memo1->viewport(), W->Memo2->viewport(), W->ListBox1->viewport(),
                                  W->ComboBoxCommands->lineEdit()};
    for (QWidget* target : busy)
      QVERIFY(IsBusyCursor(target->cursor()));
    // Captions and pictures, those of the hidden link panels included, and the result field keep theirs.
    for (QLabel* caption : W->findChildren<QLabel*>()) QCOMPARE(caption->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(W->EditResult->cursor().shape(), resultPointer);
    QCOMPARE(W->menuBar()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(W->Hedit->cursor().shape(), Qt::IBeamCursor);
    // The busy state changes only the pointer; the controls stay enabled.
    QVERIFY(W->Memo1->isEnabled() && W->ButtonCommand->isEnabled());

    W->SetBusyCursor(TFormEditProgram::crDefault);
    QCOMPARE(W->cursor().shape(), Qt::ArrowCursor);
    // Each control gets its own pointer back: the text areas return to the I-beam, not to the
    // arrow that the window shows.
    QCOMPARE(W->Memo1->viewport()->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(W->ComboBoxCommands->lineEdit()->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(W->ButtonCommand->cursor().shape(), Qt::ArrowCursor);
  }

  void errorEscapingAHandlerIsShownAndTheProgramGoesOn() {
    QVERIFY(U->Show());
    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
      shown = box->text();
      icon = box->icon();
      box->accept();
    });
    bool after = false;
    W->Guarded([] { throw TSpiritError("Port vanished"); });
    // This line is reached only if Guarded has kept the exception from going further.
    after = true;
    QCOMPARE(shown, QString("Port vanished"));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(after);
    QVERIFY(W->isVisible());
  }

  void exitClosesTheLinkAndTheWindow() {
    QVERIFY(U->Show());
    // Calls made during start-up are dropped, so the comparison below covers the exit alone.
    U->Spirit->Calls.clear();
    W->Exit1->trigger();
    // The whole list is compared: the port is closed once and nothing else is sent. The document
    // is unchanged, so no question comes up.
    QCOMPARE(U->Spirit->Calls, QStringList{"ClosePort()"});
    QVERIFY(!W->isVisible());
  }

  void closingAModifiedDocumentAsksAfterTheLinkIsClosed() {
    QVERIFY(U->Show());
    QTest::keyClicks(W->Memo1, "On(Motor_A)");
    U->Spirit->Calls.clear();
    QString question;
    QStringList callsWhenAsked;
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
      question = box->text();
      // The calls are copied while the question is open. A ClosePort() already in the list proves
      // that the link was closed before the user was asked.
      callsWhenAsked = U->Spirit->Calls;
      box->button(QMessageBox::No)->click();
    });
    W->close();
    QCOMPARE(question, QString("Do you want to save changes?"));
    QCOMPARE(callsWhenAsked, QStringList{"ClosePort()"});
    // Answering No still closes the window.
    QVERIFY(!W->isVisible());
  }

  void toggleButtonsAreOneGroupThatMayBeAllUp() {
    // setChecked changes the state without the clicked signal, so this tests the grouping and
    // starts no link test or poll through a click.
    W->SpeedButtonInit->setChecked(true);
    W->SpeedButtonPoll->setChecked(true);
    QVERIFY(!W->SpeedButtonInit->isChecked());
    W->SpeedButtonInit->setChecked(true);
    QVERIFY(!W->SpeedButtonPoll->isChecked());
    // An ordinary exclusive button group would refuse to release its last checked button; here it
    // must come up and leave none down.
    W->SpeedButtonInit->setChecked(false);
    QVERIFY(!W->SpeedButtonInit->isChecked() && !W->SpeedButtonPoll->isChecked());
  }

 private:
  void Start(bool answering) {
    // The new window is built before the assignment destroys the old one, so for a moment both
    // exist. Tests that cannot have that call Stop first.
    U = std::make_unique<TWindowUnderTest>(answering);
    W = U->Window.get();
  }
  void Stop() {
    // W is cleared first, so that it never points at a deleted window.
    W = nullptr;
    U.reset();
  }

  // U owns the window and is the one to delete it; W is only a shorter way to reach it.
  std::unique_ptr<TWindowUnderTest> U;
  TFormEditProgram* W = nullptr;
};

// The macro supplies main() with an application object. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
