#pragma once
// A link session over the tower driver on the simulated brick's pseudo-terminal, the port not yet
// opened: the set-up of the tests that send whole programs and look into the brick afterwards.

#include <QTest>
#include <memory>

#include "driver/tower_spirit.h"
#include "link/link_session.h"
#include "sim/pty_brick.h"
#include "tests/support/brick_memory.h"

class TSessionOnBrick {
 public:
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<TTowerSpirit> Spirit;
  std::unique_ptr<TLinkSession> Session;

  void StartSession() {
    Brick = std::make_unique<TPtyBrick>();
    QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
    const QString path = QString::fromStdString(Brick->SlavePath());
    Spirit = std::make_unique<TTowerSpirit>([path](int) { return path; });
    Session = std::make_unique<TLinkSession>(*Spirit);
  }

  void StopSession() {
    Session.reset();
    Spirit.reset();
    Brick.reset();
  }

  TBrickMemory Memory() {
    return Brick->WithBrick([](TSimBrick& b) { return MemoryOf(b.Rcx); });
  }
};
