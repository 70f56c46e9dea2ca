// The remote control's controls, group by group, and where the window stands.
#include "window/remote_control_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "features/watch_sampler.h"
#include "language/identifier_tables.h"
#include "window/form_edit_program.h"
#include "window/memory_bar.h"
#include "window/window_frame.h"

namespace {

constexpr const char* kGeometryKey = "RemoteControl/Geometry";
constexpr int kInputPolls = 3 * 3;  // value, raw value and boolean of three inputs
constexpr std::array<std::pair<const char*, TOutputAction>, 4> kOutputActions = {{
    {"Forward", TOutputAction::Forward},
    {"Reverse", TOutputAction::Reverse},
    {"Off", TOutputAction::Off},
    {"Float", TOutputAction::Float},
}};

QStringList Names(IdentCategory category) {
  QStringList names;
  for (std::string_view name : IdentifierEntries(category))
    names << QString::fromLatin1(name.data(), qsizetype(name.size()));
  return names;
}

// A list the wheel scrolls past: turning it over a list would choose on the brick what the user
// only meant to scroll by.
class TChoiceList : public QComboBox {
 public:
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// Chosen with the mouse, a list leaves the focus where the arrow keys drive rather than change it.
QComboBox* Combo(const QStringList& items) {
  auto* combo = new TChoiceList;
  combo->setFocusPolicy(Qt::NoFocus);
  combo->addItems(items);
  return combo;
}

// A field that takes only its range: a keystroke that would leave it, or a value entered short of
// it, is refused, and the status line names the range.
class TRangeSpin : public QSpinBox {
 public:
  std::function<void()> Refused;
  QValidator::State validate(QString& text, int& position) const override {
    const QValidator::State state = QSpinBox::validate(text, position);
    if (state == QValidator::Invalid && Refused) Refused();
    return state;
  }
  // The wheel steps only a field being typed in; over any other it scrolls the controls.
  void wheelEvent(QWheelEvent* event) override {
    if (hasFocus()) QSpinBox::wheelEvent(event);
    else event->ignore();
  }
  // A value left short of the range ("0" where it starts at 1) is refused as it is entered.
  void fixup(QString& text) const override {
    QSpinBox::fixup(text);
    if (Refused) Refused();
  }
};

// The controls scroll where the screen is smaller than they are (a small screen at a large scale).
// The arrow keys it would scroll by go on to the window, whose keyboard drive they are.
class TControlsScroll : public QScrollArea {
 public:
  explicit TControlsScroll(QWidget* controls) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(controls);
  }
  void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

}  // namespace

QSpinBox* TRemoteControlWindow::Spin(const QString& what, int low, int high, int value, const QString& unit) {
  auto* spin = new TRangeSpin;
  spin->setRange(low, high);
  spin->setValue(value);
  spin->setKeyboardTracking(false);
  spin->setFocusPolicy(Qt::StrongFocus);  // the wheel alone gives it no focus, so steps nothing
  const QString range =
      QStringLiteral("%1 is %2 to %3%4").arg(what).arg(low).arg(high).arg(unit.isEmpty() ? QString() : u' ' + unit);
  spin->setToolTip(range);
  spin->Refused = [this, range] { LabelStatus->setText("Refused: " + range); };
  // Enter gives the value and the keyboard back to the drive: the next arrow drives, not steps.
  connect(spin, &QSpinBox::editingFinished, this, [this, spin] {
    if (spin->hasFocus()) LabelDrive->setFocus();
  });
  if (!unit.isEmpty()) spin->setSuffix(u' ' + unit);
  return spin;
}

TRemoteControlWindow::TRemoteControlWindow(TLinkSession& session, std::function<QStringList()> userStrings,
                                           QWidget* parent)
    : QWidget(parent, Qt::Window), Control(session), UserStrings(std::move(userStrings)) {
  setWindowTitle("Remote control");
  setAttribute(Qt::WA_QuitOnClose, false);  // the main window alone decides when the program ends
  auto* controls = new QWidget;
  auto* grid = new QGridLayout(controls);
  LabelStatus = new QLabel("Ready");
  LabelStatus->setObjectName("RemoteStatus");
  grid->addWidget(BuildOutputs(), 0, 0);
  grid->addWidget(BuildInputs(), 0, 1);
  grid->addWidget(BuildSounds(), 1, 0);
  grid->addWidget(BuildSlots(), 1, 1);
  grid->addWidget(BuildMessages(), 2, 0);
  grid->addWidget(BuildSettings(), 2, 1);
  grid->addWidget(BuildStatements(), 3, 0, 1, 2);
  grid->addWidget(BuildMemory(), 4, 0, 1, 2);
  // The status line stays in sight however far the controls are scrolled.
  auto* column = new QVBoxLayout(this);
  column->addWidget(new TControlsScroll(controls), 1);
  column->addWidget(LabelStatus);
  Live = new QTimer(this);
  connect(Live, &QTimer::timeout, this, &TRemoteControlWindow::LiveTimer);
  // After any send, the main window's as well, the memory view shows what the brick now holds;
  // a brick that stayed silent in the send is not asked again behind the user's back.
  connect(&session, &TLinkSession::SendStepped, this, [this, &session](TSendStep step) {
    if (step == TSendStep::Ended && isVisible() && session.Spirit.PortDiagnostic().isEmpty())
      QTimer::singleShot(0, this, [this] { ReadMemory(false); });
  });
  const QByteArray geometry = QSettings("Kelvaro", "Kelvaro").value(kGeometryKey).toByteArray();
  if (geometry.isEmpty() || !restoreGeometry(geometry)) KeepOuterSize(this, OpeningSize(controls));
  else KeepOnScreen();
  if (parent) parent->installEventFilter(this);
}

TRemoteControlWindow::~TRemoteControlWindow() = default;

// The height a title bar may take before the window manager has told its frame.
int TRemoteControlWindow::TitleAllowance() const { return 2 * fontMetrics().height(); }

// All the controls and the status line, with room for a title bar and a frame's borders, so that
// nothing scrolls where the screen has room; KeepOuterSize cuts it to the screen.
QSize TRemoteControlWindow::OpeningSize(const QWidget* controls) const {
  const QMargins margins = layout()->contentsMargins();
  const QSize inner = controls->sizeHint() + QSize(0, layout()->spacing() + LabelStatus->sizeHint().height());
  return inner.grownBy(margins) + QSize(fontMetrics().height(), TitleAllowance() + fontMetrics().height() / 2);
}

// A place remembered on a larger screen or at a smaller scale: the window is cut to the room the
// screen has from there, and moved only where that room is too small to work in.
void TRemoteControlWindow::KeepOnScreen() {
  const QRect area = screen()->availableGeometry();
  const auto room = [&] { return QSize(area.right() + 1 - x(), area.bottom() + 1 - y() - TitleAllowance()); };
  if (room().width() < area.width() / 2 || room().height() < area.height() / 2)
    move(PlaceInArea(area, size().boundedTo(area.size()), geometry().center()));
  resize(size().boundedTo(room()));
}

// One window, made at the first "Remote control...", checking with the user strings of the moment.
void TFormEditProgram::RemoteControl1Click() {
  if (!RemoteControlWindow)
    RemoteControlWindow = new TRemoteControlWindow(Session, [this] {
      const QString strings = EditorText(Memo2);
      return strings.isEmpty() ? QStringList() : strings.split(u'\n');
    }, this);
  RemoteControlWindow->show();
  RemoteControlWindow->raise();
  RemoteControlWindow->activateWindow();
  RemoteControlWindow->LabelDrive->setFocus();
}

QPushButton* TRemoteControlWindow::Button(const QString& caption, void (TRemoteControlWindow::*handler)()) {
  auto* button = new QPushButton(caption);
  button->setFocusPolicy(Qt::NoFocus);  // the focus stays where the keyboard drives
  connect(button, &QPushButton::clicked, this, handler);
  return button;
}

QGroupBox* TRemoteControlWindow::BuildOutputs() {
  auto* box = new QGroupBox("Outputs");
  auto* grid = new QGridLayout(box);
  for (int output = 0; output < 3; ++output) {
    grid->addWidget(new QLabel(QString(QChar(u'A' + output))), output, 0);
    const std::array<QPushButton**, 4> buttons = {&ButtonForward[size_t(output)], &ButtonReverse[size_t(output)],
                                                  &ButtonOff[size_t(output)], &ButtonFloat[size_t(output)]};
    for (size_t i = 0; i < kOutputActions.size(); ++i) {
      auto* button = new QPushButton(kOutputActions[i].first);
      button->setFocusPolicy(Qt::NoFocus);
      connect(button, &QPushButton::clicked, this,
              [this, output, i] { OutputClick(output, kOutputActions[i].second); });
      grid->addWidget(*buttons[i] = button, output, int(i) + 1);
    }
    SpinPower[output] = Spin(QStringLiteral("The power of %1").arg(QChar(u'A' + output)), 0, TRemoteControl::kMaxPower,
                             TRemoteControl::kMaxPower);
    SpinPower[output]->setPrefix("power ");
    connect(SpinPower[output], &QSpinBox::valueChanged, this, [this, output] { PowerChanged(output); });
    grid->addWidget(SpinPower[output], output, 5);
  }
  ButtonStopAll = Button("Stop all", &TRemoteControlWindow::StopAllClick);
  grid->addWidget(ButtonStopAll, 3, 1, 1, 2);
  LabelDrive = new QLabel("Keyboard: arrows drive A and C, space stops all");
  LabelDrive->setFocusPolicy(Qt::StrongFocus);
  LabelDrive->setFrameShape(QFrame::StyledPanel);
  LabelDrive->setWordWrap(true);
  LabelDrive->installEventFilter(this);
  grid->addWidget(LabelDrive, 3, 3, 1, 3);
  return box;
}

QGroupBox* TRemoteControlWindow::BuildInputs() {
  auto* box = new QGroupBox("Inputs");
  auto* grid = new QGridLayout(box);
  for (int input = 0; input < 3; ++input) {
    grid->addWidget(new QLabel(QString::number(input + 1)), input, 0);
    grid->addWidget(ComboType[input] = Combo(Names(icSensorTypes)), input, 1);
    grid->addWidget(ComboMode[input] = Combo(Names(icSensorModes)), input, 2);
    connect(ComboType[input], &QComboBox::activated, this, [this, input] { SensorTypeChanged(input); });
    connect(ComboMode[input], &QComboBox::activated, this, [this, input] { SensorModeChanged(input); });
    LabelValue[input] = new QLabel("value -  raw -  bool -");
    grid->addWidget(LabelValue[input], input, 3);
  }
  CheckLive = new QCheckBox("Live, every");
  CheckLive->setFocusPolicy(Qt::NoFocus);
  connect(CheckLive, &QCheckBox::toggled, this, &TRemoteControlWindow::LiveToggled);
  // Never faster than the wire carries the polls of all three inputs.
  const int minimum = MinimumWatchInterval(kInputPolls);
  SpinInterval = Spin("The interval", minimum, 60000, std::max(minimum, 1000), "ms");
  connect(SpinInterval, &QSpinBox::valueChanged, this, [this](int interval) { Live->setInterval(interval); });
  grid->addWidget(CheckLive, 3, 1);
  grid->addWidget(SpinInterval, 3, 2);
  return box;
}

QGroupBox* TRemoteControlWindow::BuildSounds() {
  auto* box = new QGroupBox("Sounds");
  auto* grid = new QGridLayout(box);
  grid->addWidget(ComboSound = Combo(Names(icSounds)), 0, 0, 1, 2);
  grid->addWidget(ButtonSound = Button("Play", &TRemoteControlWindow::SoundClick), 0, 2);
  grid->addWidget(SpinFrequency = Spin("The frequency", 1, 20000, 440, "Hz"), 1, 0);
  grid->addWidget(SpinDuration = Spin("The duration", 1, 255, 50, "/100 s"), 1, 1);
  grid->addWidget(ButtonTone = Button("Play tone", &TRemoteControlWindow::ToneClick), 1, 2);
  return box;
}

QGroupBox* TRemoteControlWindow::BuildSlots() {
  auto* box = new QGroupBox("Program slots and tasks");
  auto* grid = new QGridLayout(box);
  grid->addWidget(ComboSlot = Combo(Names(icSlots)), 0, 0);
  grid->addWidget(ButtonSlot = Button("Select", &TRemoteControlWindow::SlotClick), 0, 1);
  grid->addWidget(LabelSlot = new QLabel("Selected: -"), 0, 2);
  grid->addWidget(ComboTask = Combo(Names(icTasks)), 1, 0);
  grid->addWidget(ButtonStartTask = Button("Start", &TRemoteControlWindow::StartTaskClick), 1, 1);
  grid->addWidget(ButtonStopTask = Button("Stop", &TRemoteControlWindow::StopTaskClick), 1, 2);
  grid->addWidget(ButtonStopAllTasks = Button("Stop all tasks", &TRemoteControlWindow::StopAllTasksClick), 2, 1, 1, 2);
  return box;
}

QGroupBox* TRemoteControlWindow::BuildMessages() {
  auto* box = new QGroupBox("Messages");
  auto* grid = new QGridLayout(box);
  grid->addWidget(SpinMessage = Spin("A message", 1, 255, 1), 0, 0);
  grid->addWidget(ButtonMessage = Button("Send", &TRemoteControlWindow::MessageClick), 0, 1);
  grid->addWidget(LabelMessage = new QLabel("Last message: -"), 1, 0);
  grid->addWidget(ButtonReadMessage = Button("Read", &TRemoteControlWindow::ReadMessageClick), 1, 1);
  return box;
}

QGroupBox* TRemoteControlWindow::BuildSettings() {
  auto* box = new QGroupBox("Brick settings");
  auto* grid = new QGridLayout(box);
  grid->addWidget(ComboDisplay = Combo({"Watch", "Input 1", "Input 2", "Input 3", "Output A", "Output B", "Output C"}),
                  0, 0);
  grid->addWidget(ButtonDisplay = Button("Display", &TRemoteControlWindow::DisplayClick), 0, 1);
  grid->addWidget(SpinPowerDown = Spin("The power-down time", 0, 255, 15, "min"), 1, 0);
  SpinPowerDown->setSpecialValueText("never off");
  grid->addWidget(ButtonPowerDown = Button("Power-down time", &TRemoteControlWindow::PowerDownClick), 1, 1);
  grid->addWidget(ComboRange = Combo(Names(icRanges)), 2, 0);
  grid->addWidget(ButtonRange = Button("Range", &TRemoteControlWindow::RangeClick), 2, 1);
  grid->addWidget(ButtonClock = Button("Set clock", &TRemoteControlWindow::ClockClick), 3, 0);
  grid->addWidget(ButtonBattery = Button("Battery", &TRemoteControlWindow::BatteryClick), 3, 1);
  grid->addWidget(LabelBattery = new QLabel("- V"), 3, 2);
  return box;
}

QGroupBox* TRemoteControlWindow::BuildStatements() {
  auto* box = new QGroupBox("Any statement at once");
  auto* grid = new QGridLayout(box);
  EditStatements = new QLineEdit;
  EditStatements->setPlaceholderText("SetPower(Motor_a,CON,3) On(Motor_a)   Enter sends, Up and Down recall");
  EditStatements->installEventFilter(this);
  connect(EditStatements, &QLineEdit::returnPressed, this, &TRemoteControlWindow::StatementEntered);
  grid->addWidget(EditStatements, 0, 0);
  return box;
}

QGroupBox* TRemoteControlWindow::BuildMemory() {
  auto* box = new QGroupBox("Brick memory");
  auto* grid = new QGridLayout(box);
  grid->addWidget(MemoryBar = new TMemoryBar, 0, 0);
  grid->addWidget(ButtonMemory = Button("Refresh", &TRemoteControlWindow::MemoryClick), 0, 1);
  MemoryText = new QPlainTextEdit;
  MemoryText->setReadOnly(true);
  MemoryText->setFocusPolicy(Qt::NoFocus);
  QFont fixed("Monospace");
  fixed.setStyleHint(QFont::TypeWriter);
  MemoryText->setFont(fixed);
  MemoryText->setMinimumHeight(MemoryText->fontMetrics().lineSpacing() * 10);
  grid->addWidget(MemoryText, 1, 0, 1, 2);
  return box;
}

void TRemoteControlWindow::KeepPosition() {
  QSettings settings("Kelvaro", "Kelvaro");
  settings.setValue(kGeometryKey, saveGeometry());
  settings.sync();
}

void TRemoteControlWindow::closeEvent(QCloseEvent* event) {
  KeepPosition();
  event->accept();
}

// Hidden or closed, the window asks nothing more of the brick.
void TRemoteControlWindow::hideEvent(QHideEvent* event) {
  CheckLive->setChecked(false);
  KeepPosition();
  QWidget::hideEvent(event);
}
