// "Tower port" from the Project menu of the real window, on a small machine of the test's own: a
// USB tower, an adapter with its by-id name and the console. The choice is stored and read back,
// any path can be given, and the console can never be chosen.

#include <QDialogButtonBox>
#include <QDir>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QtTest>

#include "tower/tower_choice.h"
#include "sim/usb_brick.h"
#include "support/device_tree.h"
#include "tests/window/window_test_support.h"
#include "window/tower_port_dialog.h"

class TstTowerPortDialog : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir Config;
  std::unique_ptr<TDeviceTree> Tree;
  std::unique_ptr<TUsbBrick> Brick;
  std::unique_ptr<TWindowUnderTest> U;

  QString Dev(const QString& name) const { return Tree->Path("dev/" + name); }
  QString ById() const { return Dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A600-if00-port0"); }

  // Opens the dialog from the menu and runs `act` on it while it is shown.
  void WithDialog(const std::function<void(TTowerPortDialog*)>& act) {
    bool ran = false;
    AnswerModal<TTowerPortDialog>([&](TTowerPortDialog* dialog) {
      ran = true;
      act(dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    U->Window->Towerport1->trigger();
    QVERIFY(ran);
  }

  static void ClickRow(TTowerPortDialog* dialog, int row) {
    QTreeWidgetItem* item = dialog->Devices->topLevelItem(row);
    QTest::mouseClick(dialog->Devices->viewport(), Qt::LeftButton, {},
                      dialog->Devices->visualItemRect(item).center());
  }
  static void Type(TTowerPortDialog* dialog, const QString& path) {
    dialog->EditDevice->clear();
    QTest::keyClicks(dialog->EditDevice, path);
  }
  static void PressOk(TTowerPortDialog* dialog) {
    QTest::mouseClick(dialog->Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }

 private slots:
  void initTestCase() {
    QVERIFY(Config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Config.path());
    qunsetenv("KELVARO_TOWER");
    Tree = std::make_unique<TDeviceTree>();
    if (!Tree->MakeNode("dev/probe", 1, 3)) QSKIP("this process may not make device nodes");
    QFile::remove(Tree->Path("dev/probe"));
    Tree->SetConsoles("tty0 ttyS7");
    QVERIFY(Tree->AddUsbMisc("usbtower0", "usbtower0", 160, "0694", "0001"));
    QVERIFY(Tree->AddTty("ttyUSB0", 188, 0, {}, {"FTDI", "FT232R USB UART", "A600"}));
    QVERIFY(Tree->AddTty("ttyS7", 4, 71, "4"));
    Tree->AddById("usb-FTDI_FT232R_USB_UART_A600-if00-port0", "../../ttyUSB0");
    QVERIFY(QFile::link(Dev("ttyS7"), Tree->Path("tower")));
    SetSystemRoots(Tree->Roots());
    Brick = std::make_unique<TUsbBrick>();
    QVERIFY2(Brick->Start(Tree->Path("sim-tower").toStdString()), Brick->ErrorText().c_str());
  }
  void cleanupTestCase() {
    SetSystemRoots(TSystemRoots());
    Brick.reset();
  }
  void init() {
    StoreTowerDevice({});
    U = std::make_unique<TWindowUnderTest>();
    QVERIFY(U->Show());
  }
  void cleanup() { U.reset(); }

  void DevicesShowWhatIsKnownOfThem() {
    WithDialog([&](TTowerPortDialog* dialog) {
      QCOMPARE(dialog->windowTitle(), QString("Tower port"));
      QCOMPARE(dialog->Devices->topLevelItemCount(), 3);
      const QTreeWidgetItem* tower = dialog->Devices->topLevelItem(0);
      QCOMPARE(tower->text(TTowerPortDialog::ColumnDevice), Dev("usb/usbtower0"));
      QCOMPARE(tower->text(TTowerPortDialog::ColumnKind), QString("USB tower"));
      QCOMPARE(tower->text(TTowerPortDialog::ColumnDescription), QString("USB IR tower"));
      QCOMPARE(tower->text(TTowerPortDialog::ColumnStatus), QString("yes"));
      const QTreeWidgetItem* adapter = dialog->Devices->topLevelItem(1);
      QCOMPARE(adapter->text(TTowerPortDialog::ColumnKind), QString("Serial port"));
      QCOMPARE(adapter->text(TTowerPortDialog::ColumnManufacturer), QString("FTDI"));
      QCOMPARE(adapter->text(TTowerPortDialog::ColumnSerial), QString("A600"));
      QCOMPARE(adapter->text(TTowerPortDialog::ColumnById), ById());
      const QTreeWidgetItem* console = dialog->Devices->topLevelItem(2);
      QCOMPARE(console->text(TTowerPortDialog::ColumnStatus),
               Dev("ttyS7") + " is the system console and is never opened.");
    });
  }

  // The device named at the start is read as the link test reads it: a bare name is a device of
  // /dev, a relative path is taken from the current folder.
  void TheDeviceNamedAtStartIsShownAsTheLinkTestTakesIt() {
    const struct {
      const char* named;
      QString shown;
    } cases[] = {
        {"ttyUSB9", "/dev/ttyUSB9"},
        {"towers/ir", QDir::current().absoluteFilePath("towers/ir")},
    };
    for (const auto& c : cases) {
      qputenv("KELVARO_TOWER", c.named);
      QString note;
      WithDialog([&](TTowerPortDialog* dialog) {
        for (const QLabel* label : dialog->findChildren<QLabel*>())
          if (label->text().startsWith("For this run")) note = label->text();
      });
      qunsetenv("KELVARO_TOWER");
      QVERIFY2(note.startsWith("For this run the tower is " + c.shown + ", as named at the start"), qPrintable(note));
    }
  }

  // A listed adapter is kept by its by-id name, which survives plugging it in elsewhere.
  void ChoiceIsStoredAndReadBack() {
    WithDialog([&](TTowerPortDialog* dialog) {
      QCOMPARE(dialog->EditDevice->text(), QString());
      ClickRow(dialog, 1);
      QCOMPARE(dialog->EditDevice->text(), ById());
      QCOMPARE(dialog->LabelReason->text(), ById() + " may be tried.");
      PressOk(dialog);
      QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(StoredTowerDevice(), ById());
    QCOMPARE(ChosenTowerDevice({"kelvaro"}), ById());
    WithDialog([&](TTowerPortDialog* dialog) { QCOMPARE(dialog->EditDevice->text(), ById()); });
    // Cancel keeps the choice; "Ports as found" gives it up.
    WithDialog([&](TTowerPortDialog* dialog) {
      QTest::mouseClick(dialog->ButtonAutomatic, Qt::LeftButton);
      QCOMPARE(dialog->EditDevice->text(), QString());
      dialog->reject();
    });
    QCOMPARE(StoredTowerDevice(), ById());
    WithDialog([&](TTowerPortDialog* dialog) {
      QTest::mouseClick(dialog->ButtonAutomatic, Qt::LeftButton);
      PressOk(dialog);
    });
    QCOMPARE(StoredTowerDevice(), QString());
  }

  // Any path: the simulated USB tower's socket, or a device not plugged in yet (said, but taken).
  void AnyPathCanBeChosen_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the simulated tower") << "sim-tower" << "may be tried.";
    QTest::newRow("not plugged in") << "dev/ttyUSB9" << "no such device.";
  }
  void AnyPathCanBeChosen() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    const QString device = Tree->Path(path);
    WithDialog([&](TTowerPortDialog* dialog) {
      Type(dialog, device);
      QCOMPARE(dialog->LabelReason->text(), device + (reason.startsWith("no") ? ": " : " ") + reason);
      PressOk(dialog);
      QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(StoredTowerDevice(), device);
  }

  // The console, by its row, its name, another name for it or the system's console device: the
  // dialog stays, says why, and nothing is stored.
  void ConsoleCannotBeChosen_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("path");
    QTest::newRow("its row") << 2 << QString();
    QTest::newRow("a link to it") << -1 << "tower";
    QTest::newRow("the console device") << -1 << "/dev/console";
  }
  void ConsoleCannotBeChosen() {
    QFETCH(int, row);
    QFETCH(QString, path);
    StoreTowerDevice(Dev("ttyUSB0"));
    const int beeps = U->Beeps;
    WithDialog([&](TTowerPortDialog* dialog) {
      if (row >= 0) ClickRow(dialog, row);
      else Type(dialog, path.startsWith('/') ? path : Tree->Path(path));
      QVERIFY2(dialog->LabelReason->text().contains("system console"), qPrintable(dialog->LabelReason->text()));
      PressOk(dialog);
      QVERIFY(dialog->isVisible());
      QVERIFY(dialog->LabelReason->text().endsWith("is never opened. Choose another device."));
    });
    QCOMPARE(U->Beeps, beeps + 1);
    QCOMPARE(StoredTowerDevice(), Dev("ttyUSB0"));
  }

  // The window on the real tower driver: the next link test tries the new choice as port 1. The
  // machine here has only the console, which is never opened.
  void NextLinkTestUsesTheChoice() {
    TDeviceTree consoleOnly;
    consoleOnly.SetConsoles("ttyS7");
    QVERIFY(consoleOnly.AddTty("ttyS7", 4, 71, "4"));
    SetSystemRoots(consoleOnly.Roots());
    TFormEditProgram window(TBrickLink::Tower(QString()));
    window.Beep = [] {};
    window.show();
    QVERIFY(QTest::qWaitFor([&] { return !window.Session.StartupLinkTestPending(); }));
    QVERIFY(!window.CheckBox3->isChecked());
    QCOMPARE(window.LabelCom->text(), QString("Port Com not ready"));

    AnswerModal<TTowerPortDialog>([&](TTowerPortDialog* dialog) {
      Type(dialog, Tree->Path("sim-tower"));
      PressOk(dialog);
    });
    window.Towerport1->trigger();
    window.SpeedButtonInit->click();
    SetSystemRoots(Tree->Roots());
    QCOMPARE(window.LabelCom->text(), QString("Port Com 1 Ready"));
    QCOMPARE(window.LabelPBAlive->text(), QString("RCX-Activated"));
    QVERIFY(window.CheckBox3->isChecked());
  }
};

QTEST_MAIN(TstTowerPortDialog)
#include "tst_tower_port_dialog.moc"
