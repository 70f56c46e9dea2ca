// kelvaro-debug-screenshot: the README's picture of a program followed on the simulated brick.
// The real main window starts kelvaro-brick through "Simulated brick", sends line_follower.klx,
// sets a breakpoint by a click in the margin and is saved with grab() once the brick stopped there.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <cstdio>

#include "features/debug_follower.h"
#include "window/debug_margin.h"
#include "window/form_edit_program.h"

namespace {

constexpr int kBreakLine = 8;  // SetVar(1,SENVAL,sensor_2), from 0

QString FileText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

int Fail(const char* why) {
  std::fprintf(stderr, "kelvaro-debug-screenshot: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelvaro-debug-screenshot EXAMPLES-FOLDER PICTURE.png\n");
    return 2;
  }
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  TFormEditProgram window(TBrickLink::Tower("/nonexistent-tower"));
  window.Beep = [] {};
  window.show();
  if (!QTest::qWaitFor([&window] { return !window.Session.StartupLinkTestPending(); }, 20000))
    return Fail("no link test");
  window.SimulatedBrick1->trigger();
  window.Button1->click();  // the link test's panel, out of the editor's way
  const QString examples = QString::fromLocal8Bit(argv[1]);
  window.Memo1->setPlainText(FileText(examples + "/line_follower.klx").replace("\r\n", "\n"));
  window.Memo2->setPlainText(FileText(examples + "/line_follower.klN").replace("\r\n", "\n"));
  window.Check1->trigger();
  window.Download1->trigger();
  TDebugFollower& follower = *window.Debugger;
  if (!QTest::qWaitFor([&] { return follower.Following() && !follower.Marks().isEmpty(); }, 20000))
    return Fail(qPrintable(follower.Reason()));
  window.ToggleBreakpointAt(kBreakLine);
  if (!QTest::qWaitFor([&] { return follower.Stopped(); }, 10000)) return Fail("the brick did not stop");
  window.Step1->trigger();
  if (!QTest::qWaitFor([&] { return follower.Stopped() && follower.Marks().value(0).Line == kBreakLine + 1; }, 10000))
    return Fail("the step did not end");
  QTest::qWait(200);
  return window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
