#pragma once
// "Tower port": the devices a tower may stand on (USB towers first, then serial ports, with what
// the system knows of each and its /dev/serial/by-id/ name) and a field for any path. The choice
// is stored for later runs and becomes port 1 of the next link test. Nothing is opened here; a
// device that cannot be used says why, and the system console cannot be chosen at all.

#include <QDialog>
#include <functional>

#include "tower/serial_ports.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TTowerPortDialog : public QDialog {
  Q_OBJECT

 public:
  enum TColumn {
    ColumnDevice,
    ColumnKind,
    ColumnDescription,
    ColumnManufacturer,
    ColumnSerial,
    ColumnById,
    ColumnStatus
  };

  explicit TTowerPortDialog(QWidget* parent = nullptr);

  // Stores the device in EditDevice (none when empty); refused for the console.
  void accept() override;

  QTreeWidget* Devices = nullptr;        // one row per candidate device, in port order
  QLineEdit* EditDevice = nullptr;       // the chosen device: a listed one or any path
  QLabel* LabelReason = nullptr;         // why the device in EditDevice cannot be used
  QPushButton* ButtonAutomatic = nullptr;  // no chosen device: the ports as found
  QDialogButtonBox* Buttons = nullptr;
  std::function<void()> Beep;            // a refused choice sounds it

 private:
  void FillDevices();
  void DeviceClicked();
  void ShowReason();

  QList<TPortInfo> Listed;  // what Devices shows, row by row
};
