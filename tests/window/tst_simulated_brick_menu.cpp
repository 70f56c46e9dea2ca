// "Project" > "Simulated brick" in the real main window: it starts the real kelvaro-brick (found
// in the build tree beside the program), makes its device port 1 for this run and the link test
// passes on it; the brick ends with the window.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "tests/support/window_on_brick.h"
#include "window/simulated_brick.h"

class TstSimulatedBrickMenu : public QObject {
  Q_OBJECT

 private slots:
  void theMenuItemStartsTheBrickAndTestsTheLink() {
    QVERIFY(!SimulatedBrickProgram().isEmpty());
    // The window on its own tower driver, as the program makes it, its tower at first a device
    // that is not there.
    QTemporaryDir folder;
    auto window = std::make_unique<TFormEditProgram>(TBrickLink::Tower(folder.filePath("no-tower")));
    window->Beep = [] {};
    window->show();
    QVERIFY(QTest::qWaitFor([&window] { return !window->Session.StartupLinkTestPending(); }, 20000));
    QVERIFY(!window->CheckBox3->isChecked());
    std::shared_ptr<TTowerPorts> ports = window->Session.Ports;
    QAction* item = nullptr;
    for (QAction* action : window->Project1->actions())
      if (action->text() == "Simulated brick") item = action;
    QVERIFY(item);
    QStringList boxes;
    TBoxAnswerer answerer(boxes);
    answerer.Start();
    item->trigger();
    answerer.Stop();
    QCOMPARE(boxes, QStringList());
    QVERIFY2(window->CheckBox3->isChecked(),
             qPrintable(LinkLines(*window).join(" / ") + " " +
                        window->LabelCom->toolTip()));  // "OnLine": the link test passed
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
