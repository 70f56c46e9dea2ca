// The tower devices of a machine as the program sees them before opening anything: USB towers
// found by their ids, the port order, the console guard by device number, and the reason a
// device cannot be used. Every case runs on a small device tree of its own.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "tower/serial_ports.h"
#include "driver/tower_spirit.h"
#include "tower/usb_towers.h"
#include "support/device_tree.h"

namespace {

constexpr unsigned kTty = 4;

class SerialPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Tree.IsValid());
    if (!Tree.MakeNode("dev/probe", 1, 3)) GTEST_SKIP() << "this process may not make device nodes";
    QFile::remove(Tree.Path("dev/probe"));
    Tree.SetConsoles("tty0 ttyS7");
  }
  QString Dev(const QString& name) const { return Tree.Path("dev/" + name); }

  TDeviceTree Tree;
};

}  // namespace

// The tower is the device with the ids, whatever its node is called; other usbmisc devices, and
// a tower whose node is not there, are not towers to try.
TEST_F(SerialPorts, UsbTowersAreFoundByTheirIds) {
  ASSERT_TRUE(Tree.AddUsbMisc("usbtower1", "ir-link", 161, "0694", "0001", {"Maker", "USB IR tower", "T1"}));
  ASSERT_TRUE(Tree.AddUsbMisc("usbtower0", "", 160, "0694", "0001"));
  ASSERT_TRUE(Tree.AddUsbMisc("hiddev0", "usbtower9", 96, "046d", "c52b"));
  ASSERT_TRUE(Tree.AddUsbMisc("iowarrior0", "tower2", 162, "07C0", "1500"));

  const QList<TUsbTower> towers = FindUsbTowers(Tree.Roots());
  ASSERT_EQ(towers.size(), 1);
  EXPECT_EQ(towers[0].Node, Dev("usb/ir-link"));
  EXPECT_EQ(towers[0].ClassName, "usbtower1");
  EXPECT_EQ(towers[0].Number, makedev(180, 161));
  EXPECT_EQ(towers[0].Manufacturer, "Maker");
  EXPECT_EQ(towers[0].Product, "USB IR tower");
  EXPECT_EQ(towers[0].SerialNumber, "T1");
  EXPECT_TRUE(UsesUsbLine(towers[0].Node));
}

// Towers first, then USB serial adapters, ACM and built-in ports; a serial-core port without
// hardware (type 0) and a tty without a device behind it are no ports.
TEST_F(SerialPorts, TowersComeFirstInThePortOrder) {
  ASSERT_TRUE(Tree.AddTty("ttyS1", kTty, 65, "4"));
  ASSERT_TRUE(Tree.AddTty("ttyS2", kTty, 66, "0"));
  ASSERT_TRUE(Tree.AddTty("ttyACM0", 166, 0));
  ASSERT_TRUE(Tree.AddTty("ttyUSB1", 188, 1));
  ASSERT_TRUE(Tree.AddUsbMisc("usbtower0", "usbtower0", 160, "0694", "0001"));
  QDir().mkpath(Tree.Path("sys/class/tty/tty3"));
  ASSERT_TRUE(Tree.MakeNode("dev/tty3", kTty, 3));

  EXPECT_EQ(SerialDevicePathsIn(Tree.Roots()),
            (QStringList{Dev("usb/usbtower0"), Dev("ttyUSB1"), Dev("ttyACM0"), Dev("ttyS1")}));
}

struct TConsoleCase {
  const char* Name;
  const char* Consoles;  // the console list; null: it cannot be read
  const char* Device;    // a node made by the case (see below)
  const char* Refusal;   // part of the reason, "" when the device may be opened
};

// Nodes: ttyS7 (4:71) is the console, ttyS6 (4:70) a built-in port, ttyUSB0 an adapter, "tower"
// a link to ttyS7, "ir" another node of the console's number, console /dev/console's number.
const TConsoleCase kConsoleCases[] = {
    {"the console itself", "tty0 ttyS7", "ttyS7", "is the system console"},
    {"a link to the console", "tty0 ttyS7", "tower", "is the system console"},
    {"another node of its number", "ttyS7", "ir", "is the system console"},
    {"the console device", "ttyS7", "console", "is the system console"},
    {"another built-in port", "tty0 ttyS7", "ttyS6", ""},
    {"an adapter", "tty0 ttyS7", "ttyUSB0", ""},
    {"no list: built-in port", nullptr, "ttyS6", "cannot be read or is empty"},
    {"no list: link to one", nullptr, "tower", "cannot be read or is empty"},
    {"empty list: built-in port", "", "ttyS6", "cannot be read or is empty"},
    {"no list: an adapter", nullptr, "ttyUSB0", ""},
};

TEST_F(SerialPorts, ConsoleGuardGoesByDeviceNumber) {
  ASSERT_TRUE(Tree.AddTty("ttyS7", kTty, 71, "4"));
  ASSERT_TRUE(Tree.AddTty("ttyS6", kTty, 70, "4"));
  ASSERT_TRUE(Tree.AddTty("ttyUSB0", 188, 0));
  ASSERT_TRUE(Tree.MakeNode("dev/ir", kTty, 71));
  ASSERT_TRUE(Tree.MakeNode("dev/console", 5, 1));
  ASSERT_TRUE(QFile::link(Dev("ttyS7"), Dev("tower")));
  for (const TConsoleCase& c : kConsoleCases) {
    Tree.SetConsoles(c.Consoles ? QString(c.Consoles) : QString());
    const QString refusal = ConsoleRefusal(Dev(c.Device), Tree.Roots());
    if (*c.Refusal == '\0') {
      EXPECT_EQ(refusal, QString()) << c.Name;
    } else {
      EXPECT_TRUE(refusal.contains(c.Refusal)) << c.Name << ": " << refusal.toStdString();
      EXPECT_TRUE(refusal.startsWith(Dev(c.Device))) << c.Name;
      EXPECT_EQ(DescribeTowerDeviceIn(Dev(c.Device), Tree.Roots()).Unusable, refusal) << c.Name;
    }
  }
}

// The tower driver's open says the same, for the link test's tooltip, and opens nothing.
TEST_F(SerialPorts, DriverRefusesABuiltInPortWithoutTheConsoleList) {
  ASSERT_TRUE(Tree.AddTty("ttyS6", kTty, 70, "4"));
  Tree.SetConsoles(QString());
  SetSystemRoots(Tree.Roots());
  TTowerSpirit spirit([this](int) { return Dev("ttyS6"); });
  EXPECT_FALSE(spirit.OpenPort());
  SetSystemRoots(TSystemRoots());
  EXPECT_TRUE(spirit.PortDiagnostic().contains("may be the system console")) << spirit.PortDiagnostic().toStdString();
  EXPECT_FALSE(spirit.Link().IsOpen());
}

// What the dialog and the ports list show of each device, and why one cannot be used.
TEST_F(SerialPorts, DescriptionsAndReasons) {
  ASSERT_TRUE(Tree.AddTty("ttyUSB0", 188, 0, {}, {"FTDI", "FT232R USB UART", "A600"}));
  ASSERT_TRUE(Tree.AddTty("ttyUSB1", 188, 1, {}, {"FTDI", "FT232R USB UART", "A601"}));
  ASSERT_TRUE(Tree.AddTty("ttyS7", kTty, 71, "4"));
  ASSERT_TRUE(Tree.AddUsbMisc("usbtower0", "usbtower0", 160, "0694", "0001", {"Maker", "USB IR tower", "X9"}));
  Tree.AddById("usb-FTDI_FT232R_USB_UART_A600-if00-port0", "../../ttyUSB0");
  Tree.AddHolder(4242, "minicom", Dev("ttyUSB1"));
  ASSERT_TRUE(Tree.MakeNode("dev/pts/3", 136, 3));
  Tree.AddHolder(4343, "kelvaro-rcxsim", Dev("pts/3"));

  const QList<TPortInfo> ports = DescribeTowerDevicesIn(Tree.Roots());
  ASSERT_EQ(ports.size(), 4);
  const TPortInfo& tower = ports[0];
  EXPECT_EQ(tower.Device, Dev("usb/usbtower0"));
  EXPECT_TRUE(tower.UsbTower);
  EXPECT_EQ(tower.Description, "USB IR tower");
  EXPECT_EQ(tower.Manufacturer, "Maker");
  EXPECT_EQ(tower.SerialNumber, "X9");
  EXPECT_EQ(tower.Unusable, QString());

  const TPortInfo& adapter = ports[1];
  EXPECT_FALSE(adapter.UsbTower);
  EXPECT_EQ(adapter.Description, "FT232R USB UART");
  EXPECT_EQ(adapter.Manufacturer, "FTDI");
  EXPECT_EQ(adapter.SerialNumber, "A600");
  EXPECT_EQ(adapter.ById, Tree.Path("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A600-if00-port0"));
  EXPECT_EQ(adapter.Unusable, QString());

  EXPECT_EQ(ports[2].Unusable, Dev("ttyUSB1") + " is in use by another program: minicom (process 4242).");
  EXPECT_TRUE(ports[3].Unusable.contains("system console"));

  // The program on a pseudo-terminal's other side holds it as a matter of course.
  EXPECT_EQ(DescribeTowerDeviceIn(Dev("pts/3"), Tree.Roots()).Unusable, QString());
  const TPortInfo absent = DescribeTowerDeviceIn(Dev("ttyUSB5"), Tree.Roots());
  EXPECT_EQ(absent.Unusable, Dev("ttyUSB5") + ": no such device.");
  // The by-id name describes the device it leads to.
  const TPortInfo byId = DescribeTowerDeviceIn(adapter.ById, Tree.Roots());
  EXPECT_EQ(byId.SerialNumber, "A600");
  EXPECT_EQ(byId.Unusable, QString());
}

TEST(PermissionAdvice, NamesWhatToMend) {
  EXPECT_TRUE(UsbPermissionAdvice("/dev/usb/usbtower0").startsWith("/dev/usb/usbtower0: permission denied."));
  EXPECT_TRUE(UsbPermissionAdvice("/dev/usb/usbtower0").contains("60-kelvaro-usb-tower.rules"));
  EXPECT_TRUE(PermissionAdviceText("/dev/ttyUSB0", "dialout", false).contains("Join the group \"dialout\""));
}

TEST(DeviceNumbers, ReadAsSysfsWritesThem) {
  EXPECT_EQ(ParseDeviceNumber("180:160\n"), makedev(180, 160));
  EXPECT_EQ(ParseDeviceNumber("180"), dev_t(0));
  EXPECT_EQ(ParseDeviceNumber("x:1"), dev_t(0));
}
