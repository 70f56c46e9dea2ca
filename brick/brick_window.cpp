#include "brick/brick_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "brick/brick_picture.h"
#include "brick/sensor_control.h"
#include "sim/brick_thread.h"
#include "window/window_frame.h"

namespace {

constexpr int kVariableColumns = 4;  // the variables' table: four pairs of number and value a row
constexpr int kVariableRows = TSimRcx::kVariables / kVariableColumns;

QString TasksText(const std::vector<int>& tasks) {
  if (tasks.empty()) return QStringLiteral("Tasks running: none");
  QStringList numbers;
  for (int task : tasks) numbers << QStringLiteral("task %1").arg(task);
  return QStringLiteral("Running: ") + numbers.join(", ");
}

QString DatalogLine(const TSimDatalogEntry& entry) {
  return QStringLiteral("%1  %2").arg(entry.Type, 2, 16, QChar('0')).arg(entry.Value);
}

}  // namespace

TBrickWindow::TBrickWindow(TBrickThread& brick, const QString& device, QWidget* parent)
    : QMainWindow(parent), Brick(brick) {
  setWindowTitle(QStringLiteral("Simulated brick - %1").arg(device));
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  Picture = new TBrickPicture(central);
  row->addWidget(Picture, 0, Qt::AlignTop);
  // On a small screen (or at a large scale) the window takes the free area: the picture is drawn
  // smaller and the controls beside it scroll.
  auto* side = new QScrollArea(central);
  side->setFrameShape(QFrame::NoFrame);
  side->setWidgetResizable(true);
  side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  side->setWidget(BuildSide());
  side->setMinimumWidth(side->widget()->minimumSizeHint().width() + side->verticalScrollBar()->sizeHint().width());
  Side = side;
  row->addWidget(side, 1);
  setCentralWidget(central);
  const QMargins margins = row->contentsMargins();
  const QSize whole(Picture->sizeHint().width() + row->spacing() + side->minimumWidth(),
                    std::max(Picture->sizeHint().height(), side->widget()->minimumSizeHint().height()));
  KeepClientSize(this, whole.grownBy(margins) + QSize(0, 4));  // a few rows to spare, so that nothing scrolls
  connect(Picture, &TBrickPicture::Pressed, this, &TBrickWindow::PressButton);
  ConnectInputs();
  SoundTurn.setSingleShot(true);
  SoundTurn.setTimerType(Qt::PreciseTimer);
  connect(&SoundTurn, &QTimer::timeout, this, &TBrickWindow::PlayNextSound);
  FrameTimer.setInterval(kFrame);
  connect(&FrameTimer, &QTimer::timeout, this, &TBrickWindow::Refresh);
  FrameTimer.start();
  SinceFrame.start();
  Refresh();
}

QWidget* TBrickWindow::BuildSide() {
  auto* side = new QWidget(this);
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(0, 0, 0, 0);
  auto* inputs = new QGroupBox("Inputs", side);
  auto* inputRows = new QVBoxLayout(inputs);
  for (int i = 0; i < TSimRcx::kSensors; ++i) inputRows->addWidget(Inputs[i] = new TSensorControl(i, inputs));
  column->addWidget(inputs);
  column->addWidget(BuildTimeRow());
  column->addWidget(TasksLabel = new QLabel(side));
  VariablesTable = new QTableWidget(kVariableRows, kVariableColumns * 2, side);
  VariablesTable->horizontalHeader()->hide();
  VariablesTable->verticalHeader()->hide();
  VariablesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VariablesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  VariablesTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  for (int v = 0; v < TSimRcx::kVariables; ++v) {
    auto* number = new QTableWidgetItem(QStringLiteral("v%1").arg(v));
    number->setForeground(Qt::darkGray);
    VariablesTable->setItem(v % kVariableRows, 2 * (v / kVariableRows), number);
    VariablesTable->setItem(v % kVariableRows, 2 * (v / kVariableRows) + 1, new QTableWidgetItem("0"));
  }
  VariablesTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  VariablesTable->setFixedHeight(kVariableRows * VariablesTable->verticalHeader()->defaultSectionSize() +
                                 2 * VariablesTable->frameWidth());
  column->addWidget(new QLabel("Variables", side));
  column->addWidget(VariablesTable);
  column->addWidget(new QLabel("Datalog", side));
  column->addWidget(DatalogList = new QListWidget(side));
  DatalogList->setMaximumHeight(90);
  column->addWidget(BuildMessageRow());
  column->addWidget(SoundLabel = new QLabel("Sound: none yet", side));
  return side;
}

QWidget* TBrickWindow::BuildTimeRow() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel("Time", box));
  SpeedBox = new QComboBox(box);
  for (double speed : Speeds) SpeedBox->addItem(QStringLiteral("%1x").arg(speed));
  row->addWidget(SpeedBox);
  HoldButton = new QPushButton("Pause", box);
  HoldButton->setCheckable(true);
  row->addWidget(HoldButton);
  row->addWidget(ClockLabel = new QLabel(box), 1);
  // A label whose text changes ten times a second is kept from asking for a new layout each time.
  ClockLabel->setFixedWidth(fontMetrics().horizontalAdvance("00000000.0 s"));
  connect(SpeedBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) Brick.SetSpeed(Speeds[index]);
  });
  connect(HoldButton, &QPushButton::toggled, this, [this](bool held) { Brick.SetHeld(held); });
  return box;
}

QWidget* TBrickWindow::BuildMessageRow() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(MessageLabel = new QLabel(box), 1);
  MessageBox = new QSpinBox(box);
  MessageBox->setRange(1, 255);
  row->addWidget(MessageBox);
  SendMessageButton = new QPushButton("Send message", box);
  row->addWidget(SendMessageButton);
  connect(SendMessageButton, &QPushButton::clicked, this, &TBrickWindow::SendMessageClick);
  return box;
}

void TBrickWindow::ConnectInputs() {
  for (TSensorControl* input : Inputs) {
    connect(input, &TSensorControl::RawChanged, this, [this](int sensor, uint16_t raw) {
      Brick.WithBrickNow([sensor, raw](TSimBrick& b) { b.Rcx.HoldSensorRaw(sensor, raw); });
    });
    connect(input, &TSensorControl::Turned, this, [this](int sensor, int steps) {
      Brick.WithBrickNow([sensor, steps](TSimBrick& b) { b.Rcx.TurnSensor(sensor, steps); });
    });
  }
}

void TBrickWindow::PressButton(TBrickButton button) {
  Brick.WithBrickNow([button](TSimBrick& b) {
    switch (button) {
      case TBrickButton::OnOff: b.Rcx.PressOnOff(); break;
      case TBrickButton::Run: b.Rcx.PressRun(); break;
      case TBrickButton::Prgm: b.Rcx.PressPrgm(); break;
      case TBrickButton::View: b.Rcx.PressView(); break;
    }
  });
  Refresh();
}

// Another brick's message, as the IR receiver hears it: the brick keeps the last one.
void TBrickWindow::SendMessageClick() {
  const auto message = static_cast<uint8_t>(MessageBox->value());
  Brick.WithBrickNow([message](TSimBrick& b) {
    if (b.Rcx.PoweredOn) b.Rcx.Message = message;
  });
  Refresh();
}

void TBrickWindow::Refresh() {
  const TBrickFace face = Brick.WithBrickNow([this](TSimBrick& b) { return LookAt(b.Rcx, SoundsSeen); });
  const double seconds = SinceFrame.restart() / 1000.0;
  Picture->Show(face, seconds);
  for (int i = 0; i < TSimRcx::kSensors; ++i) {
    Inputs[i]->ShowType(face.SensorTypes[i], face.SensorRaws[i], face.SensorBooleans[i]);
    if (!LookedOnce || face.SensorValues[i] != Last.SensorValues[i]) Inputs[i]->ShowValue(face.SensorValues[i]);
  }
  const QString clock = QStringLiteral("%1 s").arg(std::chrono::duration<double>(face.Clock).count(), 0, 'f', 1);
  if (clock != ClockLabel->text()) ClockLabel->setText(clock);
  ShowLists(face);
  ShowSounds(face);
  Last = face;
  LookedOnce = true;
}

void TBrickWindow::ShowLists(const TBrickFace& face) {
  const std::string stop = StopText ? StopText() : std::string();
  if (!LookedOnce || face.Tasks != Last.Tasks || stop != LastStop)
    TasksLabel->setText(TasksText(face.Tasks) + (stop.empty() ? QString() : " - " + QString::fromStdString(stop)));
  LastStop = stop;
  ShowVariables(face);
  if (face.Datalog.size() < static_cast<size_t>(DatalogList->count())) DatalogList->clear();
  for (size_t i = static_cast<size_t>(DatalogList->count()); i < face.Datalog.size(); ++i)
    DatalogList->addItem(DatalogLine(face.Datalog[i]));
  if (!LookedOnce || face.Message != Last.Message)
    MessageLabel->setText(QStringLiteral("Last message: %1").arg(face.Message));
}

void TBrickWindow::ShowVariables(const TBrickFace& face) {
  for (int v = 0; v < TSimRcx::kVariables; ++v) {
    if (LookedOnce && face.Variables[v] == Last.Variables[v]) continue;
    VariablesTable->item(v % kVariableRows, 2 * (v / kVariableRows) + 1)->setText(QString::number(face.Variables[v]));
  }
}

// Sounds that began between two looks are played in turn, as far apart as they began on the
// brick (at its speed), so that short ones are not heard at once.
void TBrickWindow::ShowSounds(const TBrickFace& face) {
  SoundsWaiting.insert(SoundsWaiting.end(), face.NewSounds.begin(), face.NewSounds.end());
  if (!SoundTurn.isActive()) PlayNextSound();
}

void TBrickWindow::PlayNextSound() {
  if (SoundsWaiting.empty()) return;
  const TSimSound sound = SoundsWaiting.front();
  SoundsWaiting.pop_front();
  const QString line = Sounds.Play(sound);
  SoundLabel->setText(line);
  if (!SoundsWaiting.empty()) {
    const TSimTime apart = std::max(TSimTime{0}, SoundsWaiting.front().At - sound.At);
    SoundTurn.start(std::chrono::duration_cast<std::chrono::milliseconds>(apart / Brick.Speed()));
  }
  emit SoundPlayed(line);
}
