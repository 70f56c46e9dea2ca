// "Project" > "Simulated brick" in the real main window: it starts the real kelvaro-brick (found
// in the build tree beside the program), makes its device port 1 for this run and the link test
// passes on it; the brick ends with the window.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <csignal>

#include "tests/support/window_on_brick.h"
#include "window/simulated_brick.h"

class TstSimulatedBrickMenu : public QObject {
  Q_OBJECT

 private slots:
  void theMenuItemStartsTheBrickAndTestsTheLink() {
    QVERIFY(!SimulatedBrickProgram().isEmpty());
    // A tower driver whose machine has no devices of its own: only the simulated brick is there.
    auto ports = std::make_shared<TTowerPorts>(QString(), [] { return QList<TPortInfo>(); });
    std::unique_ptr<TFormEditProgram> window;
    QVERIFY(OpenWindow(window, MakeTowerSpirit(ports)));
    window->TowerPorts = ports;
    QAction* item = nullptr;
    for (QAction* action : window->Project1->actions())
      if (action->text() == "Simulated brick") item = action;
    QVERIFY(item);
    item->trigger();
    QVERIFY(window->CheckBox3->isChecked());  // "OnLine": the link test passed
    QVERIFY(ports->Chosen().startsWith("/dev/pts/"));
    auto* brick = window->findChild<QProcess*>();
    QVERIFY(brick && brick->state() == QProcess::Running);
    const qint64 id = brick->processId();
    window.reset();
    QVERIFY(::kill(static_cast<pid_t>(id), 0) != 0);  // the brick has ended with the window
  }
};

QTEST_MAIN(TstSimulatedBrickMenu)
#include "tst_simulated_brick_menu.moc"
