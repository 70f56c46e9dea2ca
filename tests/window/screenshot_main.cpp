// kelvaro-screenshot: the picture of the window in the README. It opens the window on a control
// without a tower, types a sample program with a user string, checks it and saves window.grab().
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>
#include <cstdio>

#include "tests/support/scripted_spirit.h"
#include "window/form_edit_program.h"

namespace {

const char* const SampleProgram =
    "{ Drive forward until the bumper is pressed }\n"
    "SetSensorType(Sensor_1,Switch_Type)\n"
    "BeginOfTask(Main)\n"
    "  SetPower(Motor_A+Motor_C,Con,speed)\n"
    "  SetFwd(Motor_A+Motor_C)\n"
    "  On(Motor_A+Motor_C)\n"
    "  While(SenVal,Sensor_1,EQ,Con,0)\n"
    "    Wait(Con,10)\n"
    "  EndWhile()\n"
    "  Off(Motor_A+Motor_C)\n"
    "  PlaySystemSound(Beep_Sound)\n"
    "EndOfTask()\n"
    "StartTask(Main)\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvaro-screenshot PICTURE.png\n");
    return 2;
  }
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  auto spirit = std::make_unique<TScriptedSpirit>();
  spirit->NoTower();
  TFormEditProgram window(std::move(spirit));
  window.Beep = [] {};
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  QTest::keyClicks(window.Memo2, "#define(speed,7)");
  window.Memo1->setFocus();
  for (const QString& line : QString(SampleProgram).split(u'\n', Qt::SkipEmptyParts)) {
    QTest::keyClicks(window.Memo1, line);
    QTest::keyClick(window.Memo1, Qt::Key_Return);
  }
  window.Check1Click();
  if (!window.CheckBox1->isChecked()) {
    std::fprintf(stderr, "kelvaro-screenshot: the sample program did not pass the check\n");
    return 1;
  }
  // Under a window manager the window takes its place in its frame once the frame is known.
  const bool framed = QTest::qWaitFor([&] { return window.windowHandle()->frameMargins().top() > 0; }, 2000);
  QTest::qWait(framed ? 300 : 0);
  return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
