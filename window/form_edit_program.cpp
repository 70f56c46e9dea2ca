#include "window/form_edit_program.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTextEdit>
#include <QToolButton>

#include "window/application.h"
#include "window/debug_margin.h"
#include "window/main_layout.h"
#include "window/pictures.h"
#include "window/program_highlighter.h"
#include "window/readable_colours.h"
#include "window/watch_window.h"
#include "window/window_frame.h"

TFormEditProgram* FormEditProgram = nullptr;

namespace {

constexpr QSize OuterSize(670, 513);
const QColor Teal(0, 128, 128);
const QColor Olive(128, 128, 0);
const char* const NaturalCursor = "kelvaroNaturalCursor";

QFont EditorFont() {
  QFont font("Arial");
  font.setPixelSize(15);
  return font;
}

QFont PickListFont() {
  QFont font("System");
  font.setPixelSize(13);
  font.setBold(true);
  return font;
}

template <class T>
T* Place(QWidget* parent, int left, int top, int width, int height) {
  T* control = new T(parent);
  control->setGeometry(left, top, width, height);
  return control;
}

QPlainTextEdit* PlaceEditor(QWidget* parent, int left, int top, int width, int height) {
  auto* editor = Place<QPlainTextEdit>(parent, left, top, width, height);
  editor->setFont(EditorFont());
  // Black on white together, so the editors read the same under a dark theme.
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Base, Qt::white);
  editor->setPalette(palette);
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A tab is no blank to the check and would join the next command's name, so Tab moves on.
  editor->setTabChangesFocus(true);
  return editor;
}

// A hidden or covered control holds contents only: the keyboard never reaches it.
template <class T>
T* OutOfReach(T* control, bool hidden) {
  control->setFocusPolicy(Qt::NoFocus);
  if (hidden) control->hide();
  return control;
}

void Paint(QWidget* control, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = control->palette();
  palette.setColor(role, colour);
  control->setPalette(palette);
  if (role == QPalette::Window) control->setAutoFillBackground(true);
}

QCheckBox* PlaceIndicator(QWidget* panel, int top, QLabel*& label, const char* caption, int labelTop) {
  auto* box = Place<QCheckBox>(panel, 8, top, 17, 17);
  box->setEnabled(false);
  new TReadableColours(box, LikeEnabled);
  label = new QLabel(caption, panel);
  label->move(29, labelTop);
  label->adjustSize();
  return box;
}

QToolButton* PlaceToggle(QWidget* panel, int left, const QIcon& picture, const char* hint) {
  auto* button = Place<QToolButton>(panel, left, 27, 25, 25);
  button->setCheckable(true);
  button->setIcon(picture);
  button->setToolTip(hint);
  return button;
}

QComboBox* PlacePickList(QWidget* panel, int top) {
  auto* list = Place<QComboBox>(panel, 16, top, 193, 24);
  list->setEditable(true);
  list->setFont(PickListFont());
  // The rows are fixed, and a typed text is inserted exactly as typed.
  list->setInsertPolicy(QComboBox::NoInsert);
  list->setCompleter(nullptr);
  return list;
}

// A pick list's popup is as wide as its longest row, so the group headers read whole.
void FitPopupToRows(QComboBox* list) {
  QAbstractItemView* rows = list->view();
  rows->setFont(list->font());
  const int widest = rows->sizeHintForColumn(0) + rows->verticalScrollBar()->sizeHint().width() +
                     2 * rows->frameWidth() + 4;
  rows->setMinimumWidth(std::max(widest, list->width()));
}

// ListBox1 is one line high and shows exactly one whole line: each row fills the visible area.
class TWholeLineRows : public QStyledItemDelegate {
 public:
  explicit TWholeLineRows(QListWidget* list) : QStyledItemDelegate(list), List(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(1, List->viewport()->height()));
    return size;
  }

 private:
  QListWidget* List;
};

// The part of a control under the mouse pointer: an editor's text area, a pick list's edit field.
QWidget* PointerSurface(QWidget* control) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) return area->viewport();
  if (auto* list = qobject_cast<QComboBox*>(control)) return list->lineEdit();
  return nullptr;
}

// The hourglass replaces a control's own pointer, which comes back with the default shape.
void ApplyCursor(QWidget* widget, bool busy) {
  if (!widget) return;
  QVariant natural = widget->property(NaturalCursor);
  if (busy) {
    if (!natural.isValid())
      widget->setProperty(NaturalCursor, widget->testAttribute(Qt::WA_SetCursor) ? int(widget->cursor().shape()) : -1);
    widget->setCursor(BusyCursor());
    return;
  }
  if (!natural.isValid()) return;
  if (natural.toInt() >= 0)
    widget->setCursor(Qt::CursorShape(natural.toInt()));
  else
    widget->unsetCursor();
  widget->setProperty(NaturalCursor, QVariant());
}

// Panel1: the indicators, the two toggle buttons, the code list and the pick lists with their buttons.
void BuildIndicatorPanel(TFormEditProgram& w, QWidget* client) {
  w.Panel1 = Place<QFrame>(client, 426, 0, 233, 209);
  w.Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Paint(w.Panel1, QPalette::Window, Teal);
  w.CheckBox3 = PlaceIndicator(w.Panel1, 8, w.Label2, "OnLine", 11);
  w.CheckBox1 = PlaceIndicator(w.Panel1, 32, w.Label3, "Checked", 35);
  w.CheckBox2 = PlaceIndicator(w.Panel1, 56, w.Label4, "Downloaded", 58);
  w.SpeedButtonInit = PlaceToggle(w.Panel1, 106, LampPicture(), "Initialization Test");
  w.SpeedButtonPoll = PlaceToggle(w.Panel1, 131, ComputerPicture(), "Poll Information");
  // One group: at most one of the two is down, and both may be up.
  QObject::connect(w.SpeedButtonInit, &QToolButton::toggled, &w, [&w](bool down) {
    if (down) w.SpeedButtonPoll->setChecked(false);
  });
  QObject::connect(w.SpeedButtonPoll, &QToolButton::toggled, &w, [&w](bool down) {
    if (down) w.SpeedButtonInit->setChecked(false);
  });
  w.ListBox1 = Place<QListWidget>(w.Panel1, 96, 54, 129, 19);
  w.ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w.ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w.ListBox1->setItemDelegate(new TWholeLineRows(w.ListBox1));

  w.ComboBoxCommands = PlacePickList(w.Panel1, 80);
  w.ButtonCommand = Place<QPushButton>(w.Panel1, 68, 112, 112, 25);
  w.ButtonCommand->setText("Insert Command");
  w.ComboBoxParameter = PlacePickList(w.Panel1, 144);
  w.ButtonParam = Place<QPushButton>(w.Panel1, 69, 176, 113, 25);
  w.ButtonParam->setText("Insert Parameter");
  w.FillPickLists();
  FitPopupToRows(w.ComboBoxCommands);
  FitPopupToRows(w.ComboBoxParameter);
  QObject::connect(w.ButtonCommand, &QPushButton::clicked, &w, [&w] { w.Guarded([&w] { w.ButtonCommandClick(); }); });
  QObject::connect(w.ButtonParam, &QPushButton::clicked, &w, [&w] { w.Guarded([&w] { w.ButtonParamClick(); }); });

  w.Label5 = Place<QLabel>(w.Panel1, 4, 173, 65, 33);
  w.Label5->setText("User defined strings");
  w.Label5->setWordWrap(true);
  w.Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Paint(w.Label5, QPalette::Window, Olive);
  w.Image1 = Place<QLabel>(w.Panel1, 41, 188, 17, 16);
  w.Image1->setPixmap(PencilPicture());
}

// Captions and pictures, of the link panels too, keep their own pointer while the working controls
// around them show the hourglass; a caption would otherwise take the hourglass of its panel.
void KeepCaptionPointers(TFormEditProgram& w) {
  for (QLabel* caption : w.findChildren<QLabel*>())
    if (!caption->testAttribute(Qt::WA_SetCursor)) caption->setCursor(Qt::ArrowCursor);
}

// The result lines of the link test are lime or red on the panel's red; the group box around them
// gets a black ground on which both read clearly, its own captions in white.
void GiveResultLinesAGround(QGroupBox* box) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Window, Qt::black);
  palette.setColor(QPalette::WindowText, Qt::white);
  box->setPalette(palette);
  box->setAutoFillBackground(true);
  for (QRadioButton* range : box->findChildren<QRadioButton*>()) new TReadableColours(range, RingAgainstGround);
}

}  // namespace

TFormEditProgram::TFormEditProgram(std::unique_ptr<TSpirit> spirit, QWidget* parent)
    : TFormEditProgram(std::make_unique<TBrickLink>(std::move(spirit)), parent) {}

TFormEditProgram::TFormEditProgram(std::unique_ptr<TBrickLink> brick, QWidget* parent)
    : QMainWindow(parent),
      Beep([] { SystemBeep(); }),
      Brick(std::move(brick)),
      Spirit1(Brick->Spirit.get()),
      Session(*Brick->Session) {
  BuildMainControls();
  BuildLinkTestPanel();
  GiveResultLinesAGround(GroupBoxInit);
  BuildPollPanel();
  BuildMenus();
  FollowVisibleArea(centralWidget(),
                    {Memo1, RichEdit1, Memo2, Panel1, Panel2, Panel3, LabelSendProgress, DebugMargin, DebugStrip},
                    OuterSize);
  ScrollWhenCut(this);
  KeepCaptionPointers(*this);
  Guarded([this] { FormCreate(); });
  Memo1->setFocus();
}

TFormEditProgram::~TFormEditProgram() {
  delete WatchWindow;  // it gives the link back while the link state still exists
  if (FormEditProgram == this) FormEditProgram = nullptr;
}

void TFormEditProgram::BuildMainControls() {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowIcon(KelvaroIcon());
  UseCaptionFontThroughout();
  setFont(CaptionFont());
  KeepOuterSize(this, OuterSize);

  auto* client = new QWidget(this);
  setCentralWidget(client);

  RichEdit1 = OutOfReach(Place<QTextEdit>(client, 0, 1, 425, 465), false);
  RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
  Hedit = OutOfReach(Place<QLineEdit>(client, 136, 192, 121, 21), false);

  Memo1 = PlaceEditor(client, 0, 1, 425, 465);
  Memo2 = PlaceEditor(client, 426, 209, 233, 257);
  LabelSendProgress = Place<QLabel>(client, 4, 467, 655, 20);
  LabelSendProgress->hide();
  Memo1Highlighter = new TProgramHighlighter(Memo1->document(), CommentColor);
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Guarded([this] { Memo1Change(); }); });
  connect(Memo2, &QPlainTextEdit::textChanged, this, [this] { Guarded([this] { Memo2Change(); }); });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // A menu may take the focus; the Edit items act on the editor that had it before.
    if (!now || now->window() != this || now == menuBar()) return;
    LastFocusedEditor = now == Memo1 ? Memo1 : now == Memo2 ? Memo2 : nullptr;
  });

  BuildIndicatorPanel(*this, client);
}

void TFormEditProgram::FormCreate() {
  bool whole = false;
  const int interval = EditTime ? EditTime->text().toInt(&whole) : 0;
  Session.SetPollInterval(whole ? interval : Kelvaro::DefaultPollInterval);
  PasteAllowed = false;
  CheckBox3->setChecked(false);
  Memo2->clear();
  Document.New();
  Checker.Program.CommandCount = 0;
  setWindowTitle(kCaption);
  Session.StartWatchdog();
}

void TFormEditProgram::Memo1Change() {
  ClearCheckExplanation();
  ShownError = {};
  ClearSendEnd();
  Document.SetModified(true);
  CheckBox1->setChecked(false);
  CheckBox2->setChecked(false);
  ListBox1->clear();
}

void TFormEditProgram::Memo2Change() { Memo1Change(); }

void TFormEditProgram::Project1Click() {
  bool blank = SourceIsBlank();
  if (blank && !Memo1->document()->isEmpty()) Memo1->clear();
  Check1->setEnabled(!blank);
  Download1->setEnabled(!blank);
}

void TFormEditProgram::Exit1Click() { close(); }

bool TFormEditProgram::SourceIsBlank() const {
  for (QChar c : EditorText(Memo1))
    if (c != u' ' && c != u'\n') return false;
  return true;
}

void TFormEditProgram::SetBusyCursor(int shape) {
  const bool busy = shape == crHourGlass;
  QWidget* const targets[] = {
      ButtonCommand, ButtonParam,     Button1,           Button2,        ButtonPollOnce, ButtonAutoPoll,
      ButtonSetVar,  CheckBox1,       CheckBox2,         CheckBox3,      ComboBoxCommands, ComboBoxParameter,
      ComboBoxSource, ComboboxNumber, EditTime,          EditEntry,      this,           ListBox1,
      Memo1,         Memo2,           Panel1,            Panel2,         Panel3,         SpeedButtonInit,
      SpeedButtonPoll, GroupBoxInit,  GroupBoxPoll,      RadioButtonShortRange, RadioButtonLongRange,
  };
  static_assert(std::size(targets) == 29);
  for (QWidget* target : targets) {
    if (!target) continue;
    ApplyCursor(target, busy);
    ApplyCursor(PointerSurface(target), busy);
  }
}

void TFormEditProgram::ReportApplicationError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok, this);
  box.exec();
}

void TFormEditProgram::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ReportApplicationError(QString::fromUtf8(error.what()));
  } catch (...) {
    ReportApplicationError("An unknown error occurred.");
  }
}

// Closing (FormClose): the link is closed first, then the save question; only a save that failed
// keeps the window open.
void TFormEditProgram::closeEvent(QCloseEvent* event) {
  // Asked to close from inside a call on the brick: the window closes once the call is over.
  if (Session.Calls.Busy()) {
    event->ignore();
    QTimer::singleShot(kCloseRetry, this, [this] { close(); });
    return;
  }
  Guarded([this] { Session.ClosePort(); });
  bool mayClose = false;
  Guarded([this, &mayClose] { mayClose = AskToSave(); });
  if (mayClose)
    event->accept();
  else
    event->ignore();
}

QString TFormEditProgram::EditorText(const QPlainTextEdit* editor) {
  // The raw text keeps a no-break space; only the two break characters become line breaks.
  QString text = editor->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  return text;
}
