// The link-test panel and the poll panel of the main window: their controls, and the connections
// of those controls, the two toggle buttons and the link session's reports.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "link/poll_tables.h"
#include "window/form_edit_program.h"

namespace {

const QColor PanelRed(255, 0, 0);
const QColor PanelTeal(0, 128, 128);
const QColor Lime(0, 255, 0);
const QColor Silver(192, 192, 192);

template <class T>
T* Place(QWidget* parent, int left, int top, int width, int height) {
  T* control = new T(parent);
  control->setGeometry(left, top, width, height);
  return control;
}

void PaintGround(QWidget* control, const QColor& colour) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Window, colour);
  control->setPalette(palette);
  control->setAutoFillBackground(true);
}

void PaintText(QWidget* control, const QColor& colour) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, colour);
  control->setPalette(palette);
}

QFrame* PlacePanel(QWidget* parent, QRect place, const QColor& colour) {
  auto* panel = Place<QFrame>(parent, place.x(), place.y(), place.width(), place.height());
  panel->setFrameStyle(QFrame::NoFrame);
  PaintGround(panel, colour);
  panel->hide();
  return panel;
}

QLabel* PlaceCaption(QWidget* parent, int left, int top, const char* text) {
  auto* caption = new QLabel(text, parent);
  caption->move(left, top);
  caption->adjustSize();
  return caption;
}

QPushButton* PlaceButton(QWidget* parent, int left, int top, int width, const char* caption) {
  auto* button = Place<QPushButton>(parent, left, top, width, 25);
  button->setText(caption);
  return button;
}

QComboBox* PlaceList(QWidget* parent, int top) {
  auto* list = Place<QComboBox>(parent, 68, top, 150, 24);
  list->setEditable(true);
  // The items are fixed; a typed text counts only when it equals one of them.
  list->setInsertPolicy(QComboBox::NoInsert);
  list->setCompleter(nullptr);
  return list;
}

// Runs a handler when the keyboard focus leaves a field for another control of the same window,
// the way a field's "exit" works: switching windows, opening a menu or a message box, or the
// window going away does not count.
class TExitWatcher : public QObject {
 public:
  TExitWatcher(QWidget* field, std::function<void()> onExit) : QObject(field), Field(field), OnExit(std::move(onExit)) {
    field->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Field && event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      QWidget* now = QApplication::focusWidget();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && now && now != Field &&
          now->window() == Field->window())
        OnExit();
    }
    return false;
  }

 private:
  QWidget* Field;
  std::function<void()> OnExit;
};

}  // namespace

void TFormEditProgram::BuildLinkTestPanel() {
  Panel2 = PlacePanel(centralWidget(), {103, 102, 345, 257}, PanelRed);
  GroupBoxInit = Place<QGroupBox>(Panel2, 8, 8, 329, 241);
  GroupBoxInit->setTitle("Initialization Test");

  QLabel** const results[] = {&LabelCom, &LabelCabling, &LabelHardware, &LabelPBAlive, &LabelPBPower};
  int top = 28;
  for (QLabel** result : results) {
    *result = Place<QLabel>(GroupBoxInit, 16, top, 297, 20);
    QFont bold = (*result)->font();
    bold.setBold(true);
    (*result)->setFont(bold);
    top += 28;
  }
  // The battery line is always lime; the other four take lime or red with each result.
  PaintText(LabelPBPower, Lime);

  RadioButtonShortRange = Place<QRadioButton>(GroupBoxInit, 16, 172, 170, 20);
  RadioButtonShortRange->setText("RCX- short range");
  RadioButtonLongRange = Place<QRadioButton>(GroupBoxInit, 16, 198, 170, 20);
  RadioButtonLongRange->setText("RCX- long range");
  RadioButtonLongRange->setChecked(true);  // before the handlers are connected: nothing is sent
  Button1 = PlaceButton(GroupBoxInit, 234, 196, 75, "Hide");
}

void TFormEditProgram::BuildPollPanel() {
  Panel3 = PlacePanel(centralWidget(), {76, 78, 350, 263}, PanelTeal);
  GroupBoxPoll = Place<QGroupBox>(Panel3, 8, 8, 334, 247);
  GroupBoxPoll->setTitle("Poll Information from RCX");

  PlaceCaption(GroupBoxPoll, 12, 28, "Source:");
  ComboBoxSource = PlaceList(GroupBoxPoll, 24);
  ComboBoxSource->addItems(PollSourceItems());
  ComboBoxSource->setCurrentIndex(-1);  // no source chosen at start
  PlaceCaption(GroupBoxPoll, 12, 58, "Number:");
  ComboboxNumber = PlaceList(GroupBoxPoll, 54);

  PlaceCaption(GroupBoxPoll, 12, 88, "Time:");
  EditTime = Place<QLineEdit>(GroupBoxPoll, 68, 84, 60, 22);
  EditTime->setText("10");
  PlaceCaption(GroupBoxPoll, 134, 88, "ms");
  LabelAutopoll = PlaceCaption(GroupBoxPoll, 168, 88, "Autopolling");
  PaintText(LabelAutopoll, Lime);
  LabelAutopoll->hide();

  PlaceCaption(GroupBoxPoll, 12, 118, "Result:");
  EditResult = Place<QLineEdit>(GroupBoxPoll, 68, 114, 100, 22);
  EditResult->setReadOnly(true);
  QPalette silver = EditResult->palette();
  silver.setColor(QPalette::Base, Silver);
  EditResult->setPalette(silver);
  PlaceCaption(GroupBoxPoll, 12, 148, "Entry:");
  EditEntry = Place<QLineEdit>(GroupBoxPoll, 68, 144, 100, 22);
  EditEntry->setText("0");

  ButtonSetVar = PlaceButton(GroupBoxPoll, 12, 180, 70, "SetVar");
  ButtonPollOnce = PlaceButton(GroupBoxPoll, 88, 180, 75, "Poll once");
  ButtonAutoPoll = PlaceButton(GroupBoxPoll, 169, 180, 95, "Autopoll");
  Button2 = PlaceButton(GroupBoxPoll, 244, 212, 78, "Hide");

  ConnectLinkControls();
}

void TFormEditProgram::ConnectLinkControls() {
  auto run = [this](void (TFormEditProgram::*handler)()) {
    return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
  };
  connect(SpeedButtonInit, &QToolButton::clicked, this, run(&TFormEditProgram::SpeedButtonInitClick));
  connect(SpeedButtonPoll, &QToolButton::clicked, this, run(&TFormEditProgram::SpeedButtonPollClick));
  connect(Button1, &QPushButton::clicked, this, run(&TFormEditProgram::Button1Click));
  connect(Button2, &QPushButton::clicked, this, run(&TFormEditProgram::Button2Click));

  // A range button's handler runs whenever it becomes selected, by a click or from code; the
  // handler that selects the other one back is kept quiet by RangeGuard.
  connect(RadioButtonLongRange, &QRadioButton::toggled, this, [this](bool selected) {
    if (selected) Guarded([this] { RadioButtonLongRangeClick(); });
  });
  connect(RadioButtonShortRange, &QRadioButton::toggled, this, [this](bool selected) {
    if (selected) Guarded([this] { RadioButtonShortRangeClick(); });
  });

  connect(ComboBoxSource, &QComboBox::editTextChanged, this, run(&TFormEditProgram::ComboBoxSourceChange));
  connect(ComboboxNumber, &QComboBox::editTextChanged, this, run(&TFormEditProgram::ComboboxNumberChange));
  connect(ButtonPollOnce, &QPushButton::clicked, this, run(&TFormEditProgram::ButtonPollOnceClick));
  connect(ButtonAutoPoll, &QPushButton::clicked, this, run(&TFormEditProgram::ButtonAutoPollClick));
  connect(ButtonSetVar, &QPushButton::clicked, this, run(&TFormEditProgram::ButtonSetVarClick));
  new TExitWatcher(EditTime, run(&TFormEditProgram::EditTimeExit));
  new TExitWatcher(EditEntry, run(&TFormEditProgram::EditEntryExit));

  connect(&Session, &TLinkSession::WatchdogDue, this, run(&TFormEditProgram::Timer1Timer));
  connect(&Session, &TLinkSession::DownloadJudged, this, [this](const TDownloadJudgement& done) {
    Guarded([this, &done] { Spirit1DownloadDone(done); });
  });
  ConnectLinkSession();
  // A send takes minutes at 2400 baud: the window repaints during every call on the brick, and
  // the user's clicks and keys wait until the call is over.
  Session.Calls.KeepAlive();
}

// What the link session reports, painted: the link test, the send, "Downloaded", a transfer
// error, the autopoll.
void TFormEditProgram::ConnectLinkSession() {
  connect(&Session, &TLinkSession::LinkTestStarted, this, &TFormEditProgram::LockRangeButtons);
  connect(&Session, &TLinkSession::LinkTestFinished, this, &TFormEditProgram::ShowLinkTestEnd);
  connect(&Session, &TLinkSession::LinesCleared, this, &TFormEditProgram::ClearLinkLines);
  connect(&Session, &TLinkSession::LineShown, this, &TFormEditProgram::ShowLinkLine);
  connect(&Session, &TLinkSession::SendRefused, this, &TFormEditProgram::LinkErrorDialog);
  connect(&Session, &TLinkSession::SendStepped, this, &TFormEditProgram::ShowSendStep);
  connect(&Session, &TLinkSession::SendProgressed, this, &TFormEditProgram::ShowSendProgress);
  connect(&Session, &TLinkSession::RecordSending, this, &TFormEditProgram::ShowRecordSending);
  connect(&Session, &TLinkSession::AutopollValue, this, &TFormEditProgram::ShowPolledValue);
  connect(&Session, &TLinkSession::AutopollFailed, this, &TFormEditProgram::ShowAutopollFailed);
  connect(&Session, &TLinkSession::AutopollStopped, this, &TFormEditProgram::ShowAutopollStopped);
}

namespace {

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, "Error", text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

void TFormEditProgram::LinkErrorDialog(const QString& text) { ShowBox(this, QMessageBox::Critical, text); }

void TFormEditProgram::LinkWarningBox(const QString& text) { ShowBox(this, QMessageBox::Warning, text); }
