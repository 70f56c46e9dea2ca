// kelvaro-remote-screenshot: the README's picture of the remote control. The real main window on
// the tower named on the command line (kelvaro-brick's, in scripts/screenshot_remote.sh) opens
// "Remote control...", reads the brick's memory, drives outputs A and C and plays a sound, then
// saves the remote control with grab(); the script takes the brick's window beside it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cstdio>

#include "driver/tower_spirit.h"
#include "window/form_edit_program.h"
#include "window/remote_control_window.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelvaro-remote-screenshot TOWER PICTURE.png\n");
    return 2;
  }
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  const QString tower = QString::fromLocal8Bit(argv[1]);
  TFormEditProgram window(std::make_unique<TTowerSpirit>([tower](int port) { return port == 1 ? tower : QString(); }));
  window.Beep = [] {};
  window.show();
  if (!QTest::qWaitFor([&window] { return !window.Session.StartupLinkTestPending(); }, 20000)) return 1;
  window.showMinimized();
  window.RemoteControl1->trigger();
  TRemoteControlWindow* remote = window.RemoteControlWindow;
  remote->move(0, 0);
  if (!QTest::qWaitForWindowExposed(remote)) return 1;
  remote->ButtonMemory->click();
  remote->SpinPower[2]->setValue(4);
  remote->ButtonForward[0]->click();
  remote->ButtonReverse[2]->click();
  remote->ComboSound->setCurrentIndex(3);
  remote->ButtonSound->click();
  remote->EditStatements->setText("SetPower(Motor_b,CON,3) On(Motor_b)");
  QTest::keyClick(remote->EditStatements, Qt::Key_Return);
  remote->EditStatements->setText("PlayTone(440,50)");
  QTest::qWait(300);
  return remote->grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
