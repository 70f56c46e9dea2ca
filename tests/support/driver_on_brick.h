#pragma once
// The tower driver on the simulated brick's pseudo-terminal, its port open and the tower answered:
// the set-up of the tests that download through the real driver and look into the brick.

#include <QTest>
#include <memory>

#include "driver/tower_spirit.h"
#include "sim/pty_brick.h"

class TDriverOnBrick {
 public:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TTowerSpirit> Spirit;

  void StartDriver() {
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
    const QString path = QString::fromStdString(Brick->SlavePath());
    Spirit = std::make_unique<TTowerSpirit>([path](int) { return path; });
    QVERIFY(Spirit->OpenPort());
    QVERIFY(Spirit->CheckCabling());
  }

  void StopDriver() {
    Spirit.reset();
    Brick.reset();
  }

  // Runs fn on the brick while its thread holds still.
  template <class F>
  auto OnBrick(F&& fn) {
    return Brick->WithBrick(std::forward<F>(fn));
  }
};
