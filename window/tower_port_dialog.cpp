#include "window/tower_port_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "tower/tower_choice.h"
#include "window/application.h"
#include "link/tower_ports.h"
#include "window/form_edit_program.h"

namespace {

const char* const kColumnTitles[] = {"Device", "Kind", "Description", "Manufacturer", "Serial number",
                                     "By-id name", "Can it be used?"};
static_assert(std::size(kColumnTitles) == TTowerPortDialog::ColumnStatus + 1);

// The name to keep for a device: its by-id name stays the same when an adapter is plugged in elsewhere.
QString NameToKeep(const TPortInfo& port) { return port.ById.isEmpty() ? port.Device : port.ById; }

}  // namespace

TTowerPortDialog::TTowerPortDialog(QWidget* parent) : QDialog(parent), Beep([] { SystemBeep(); }) {
  setWindowTitle("Tower port");
  resize(760, 380);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("The tower's device is port 1 of every link test. The devices of this machine:", this));
  Devices = new QTreeWidget(this);
  Devices->setRootIsDecorated(false);
  Devices->setColumnCount(std::size(kColumnTitles));
  QStringList titles;
  for (const char* title : kColumnTitles) titles << title;
  Devices->setHeaderLabels(titles);
  layout->addWidget(Devices, 1);

  layout->addWidget(new QLabel("Device (any path; empty: the ports as found):", this));
  EditDevice = new QLineEdit(StoredTowerDevice(), this);
  layout->addWidget(EditDevice);
  if (const QString outside = NamedTowerDevice(QCoreApplication::arguments()); !outside.isEmpty())
    layout->addWidget(new QLabel(QString("For this run the tower is %1, as named at the start (--tower or "
                                         "KELVARO_TOWER); the choice here counts from the next start without it.")
                                     .arg(outside), this));
  LabelReason = new QLabel(this);
  LabelReason->setWordWrap(true);
  LabelReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(LabelReason);

  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ButtonAutomatic = Buttons->addButton("Ports as found", QDialogButtonBox::ResetRole);
  layout->addWidget(Buttons);

  connect(Buttons, &QDialogButtonBox::accepted, this, &TTowerPortDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &TTowerPortDialog::reject);
  connect(ButtonAutomatic, &QPushButton::clicked, this, [this] { EditDevice->clear(); });
  connect(Devices, &QTreeWidget::itemClicked, this, &TTowerPortDialog::DeviceClicked);
  connect(EditDevice, &QLineEdit::textChanged, this, &TTowerPortDialog::ShowReason);
  FillDevices();
  ShowReason();
}

void TTowerPortDialog::FillDevices() {
  Listed = DescribeTowerDevices();
  for (const TPortInfo& port : Listed) {
    auto* row = new QTreeWidgetItem(Devices);
    row->setText(ColumnDevice, port.Device);
    row->setText(ColumnKind, port.UsbTower ? "USB tower" : "Serial port");
    row->setText(ColumnDescription, port.Description);
    row->setText(ColumnManufacturer, port.Manufacturer);
    row->setText(ColumnSerial, port.SerialNumber);
    row->setText(ColumnById, port.ById);
    row->setText(ColumnStatus, port.Unusable.isEmpty() ? "yes" : port.Unusable);
    row->setToolTip(ColumnStatus, port.Unusable);
    if (!port.Unusable.isEmpty()) row->setForeground(ColumnStatus, QColor(Qt::red));
  }
  for (int column = 0; column < ColumnStatus; ++column) Devices->resizeColumnToContents(column);
}

void TTowerPortDialog::DeviceClicked() {
  const int row = Devices->indexOfTopLevelItem(Devices->currentItem());
  if (row >= 0 && row < Listed.size()) EditDevice->setText(NameToKeep(Listed[row]));
}

void TTowerPortDialog::ShowReason() {
  const QString device = EditDevice->text().trimmed();
  if (device.isEmpty()) {
    LabelReason->setText("No device chosen: the link test tries the devices in the order above.");
    return;
  }
  const QString unusable = DescribeTowerDevice(device).Unusable;
  LabelReason->setText(unusable.isEmpty() ? QString("%1 may be tried.").arg(device) : unusable);
}

void TTowerPortDialog::accept() {
  const QString device = EditDevice->text().trimmed();
  if (!device.isEmpty()) {
    const QString console = ConsoleRefusal(device);
    if (!console.isEmpty()) {
      LabelReason->setText(console + " Choose another device.");
      if (Beep) Beep();
      return;
    }
  }
  StoreTowerDevice(device);
  QDialog::accept();
}

// The next link test tries the new choice first, unless this run was given its device from outside.
void TFormEditProgram::Towerport1Click() {
  TTowerPortDialog dialog(this);
  dialog.Beep = Beep;
  if (dialog.exec() == QDialog::Accepted && Session.Ports)
    Session.Ports->SetChosen(ChosenTowerDevice(QCoreApplication::arguments()));
}
