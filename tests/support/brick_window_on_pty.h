#pragma once
// kelvaro-brick's window over a simulated brick on a pseudo-terminal, shown and exposed, with the
// real kelvaro-cli pointed at that terminal: the set-up of the tests that drive the brick's window.

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "brick/brick_window.h"
#include "sim/pty_brick.h"
#include "tests/support/program_process.h"

class TBrickWindowOnPty {
 public:
  QTemporaryDir Folder;
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TBrickWindow> Window;

  void StartWindow() {
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
    Window = std::make_unique<TBrickWindow>(*Brick, QString::fromStdString(Brick->SlavePath()));
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
  }

  void StopWindow() {
    Window.reset();
    Brick.reset();
  }

  // kelvaro-cli run on the brick's terminal.
  TRun Cli(const QStringList& arguments) {
    return RunCli(Folder, QStringList{"--tower", QString::fromStdString(Brick->SlavePath())} + arguments);
  }
};
