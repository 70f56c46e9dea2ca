// kelvaro-brick's window while a debugger holds the brick: the tasks' line says that it is
// stopped, why and where, and says no more of it once the brick runs on.
#include <QLabel>
#include <QTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "brick/brick_window.h"
#include "sim/debug_channel.h"
#include "sim/pty_brick.h"
#include "tests/support/counter_task.h"

namespace {

int Connect(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
}

}  // namespace

class TstBrickDebugStop : public QObject {
  Q_OBJECT

 private slots:
  void theWindowSaysWhereTheBrickIsStopped() {
    QTemporaryDir folder;
    TPtyBrick brick;
    TDebugChannel channel;
    QVERIFY(brick.Start());
    QVERIFY(channel.Start(brick, folder.filePath("brick.debug").toStdString()));
    brick.WithBrick(RunCounter);
    TBrickWindow window(brick, "test");
    window.StopText = [&channel] { return channel.StopText(); };
    window.show();
    const int debugger = Connect(channel.Path());
    QVERIFY(debugger >= 0);
    const std::string breakpoint = "break set task 0 5\n";  // the Wait
    QVERIFY(::write(debugger, breakpoint.data(), breakpoint.size()) == ssize_t(breakpoint.size()));
    QVERIFY(QTest::qWaitFor([&] { return window.TasksLabel->text().contains("Stopped (break)"); }, 10000));
    QVERIFY2(window.TasksLabel->text().contains("task 0 at task 0 offset 5"), qPrintable(window.TasksLabel->text()));
    ::close(debugger);  // the debugger goes: the brick runs on, and the window says so
    QVERIFY(QTest::qWaitFor([&] { return !window.TasksLabel->text().contains("Stopped"); }, 10000));
    QVERIFY(window.TasksLabel->text().contains("task 0"));
  }
};

QTEST_MAIN(TstBrickDebugStop)
#include "tst_brick_debug_stop.moc"
