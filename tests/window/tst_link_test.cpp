// The link test in the real window on the scripted brick: the result lines for each set-up, the
// port diagnostics, events before each port, a control error, "already occupied" from every entry
// point, the watchdog's stop and re-arm, the range buttons with their guard, and the panel buttons.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "tests/window/link_window.h"

namespace {

const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);

// A result line as "text" with its colour: "+" lime, "-" red; "" when the line is empty.
QString Line(const QLabel* label) {
  if (label->text().isEmpty()) return {};
  const QColor colour = label->palette().color(QPalette::WindowText);
  return (colour == Lime ? "+" : colour == Red ? "-" : "?") + label->text();
}

QStringList Lines(TLinkWindow& w) {
  return {Line(w->LabelCom), Line(w->LabelCabling), Line(w->LabelHardware), Line(w->LabelPBAlive),
          Line(w->LabelPBPower)};
}

void ChoosePoll(TLinkWindow& w, const QString& source, const QString& number) {
  w->ComboBoxSource->setEditText(source);
  w->ComboboxNumber->setEditText(number);
}

}  // namespace

class TestLinkTest : public QObject {
  Q_OBJECT

 private slots:
  void resultLinesForEachSetUp_data() {
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<bool>("online");
    const QStringList allPorts{"SetComPortNo(1)", "SetComPortNo(2)", "SetComPortNo(3)", "SetComPortNo(4)"};
    QTest::newRow("tower on port 3")
        << "port3"
        << QStringList{"+Port Com 3 Ready", "+Hardware cabling OK", "+Tower hardware and battery OK", "+RCX-Activated",
                       "+7800 mV"}
        << QStringList{"SetComPortNo(1)", "SetComPortNo(2)", "SetComPortNo(3)"} << true;
    QTest::newRow("no tower") << "none" << QStringList{"-Port Com not ready", "", "", "", ""} << allPorts << false;
    QTest::newRow("RCX switched off")
        << "rcxoff"
        << QStringList{"+Port Com 1 Ready", "+Hardware cabling OK", "+Tower hardware and battery OK",
                       "-RCX Not Activated", ""}
        << QStringList{"SetComPortNo(1)"} << false;
    QTest::newRow("no cabling anywhere")
        << "cabling" << QStringList{"", "-Hardware FAIL! Please control the cabling.", "", "", ""} << allPorts << false;
    QTest::newRow("tower fault") << "tower"
                                 << QStringList{"+Port Com 1 Ready", "+Hardware cabling OK",
                                                "-Tower H/W-Fail or T-battery problem.", "", ""}
                                 << QStringList{"SetComPortNo(1)"} << false;
    QTest::newRow("failures before the port overwritten")
        << "late" << QStringList{"+Port Com 4 Ready", "+Hardware cabling OK", "+Tower hardware and battery OK",
                                 "+RCX-Activated", "+7800 mV"}
        << allPorts << true;
  }
  void resultLinesForEachSetUp() {
    QFETCH(QString, setUp);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, ports);
    QFETCH(bool, online);
    TLinkWindow w([&](TScriptedSpirit& s) {
      if (setUp == "port3") s.TowerOnPort(3);
      if (setUp == "none") s.NoTower();
      if (setUp == "rcxoff") s.RcxOff();
      if (setUp == "cabling") s.SetResult("CheckCabling", false);
      if (setUp == "tower") s.SetResult("CheckTower", false);
      if (setUp == "late") {  // port 1 without cabling, ports 2 and 3 closed, tower on 4
        s.SetResult("CheckCabling", false, 1);
        s.SetResult("OpenPort", false, 2);
        s.SetResult("OpenPort", false, 3);
      }
    });
    QCOMPARE(w->CheckBox3->isChecked(), online);  // start-up ran the same test
    w->SpeedButtonInit->click();
    QVERIFY(!w->Panel2->isHidden());
    QVERIFY(w->SpeedButtonInit->isChecked());
    QCOMPARE(Lines(w), lines);
    QCOMPARE(w.Spirit->CallsTo({"SetComPortNo"}), ports);
    QCOMPARE(int(w.Spirit->ComPortNo()), ports.size());
    QCOMPARE(w->CheckBox3->isChecked(), online);
    QVERIFY(!w->Session.Busy());
    QVERIFY(w->RadioButtonShortRange->isEnabled() && w->RadioButtonLongRange->isEnabled());
    QVERIFY(w.Boxes.isEmpty());
  }

  // Every port that failed keeps its reason: the console on port 1 is not hidden by port 4's.
  void aFailedPortTellsWhyInTheTooltipOfItsLine() {
    TLinkWindow w([](TScriptedSpirit& s) {
      s.SetResult("OpenPort", false);
      s.SetResult("OpenPort", true, 3);
      s.SetResult("CheckCabling", false, 3);
      s.SetDiagnostic(1, "/dev/ttyS0 is the system console; it is never used for the tower.");
      s.SetDiagnostic(3, "/dev/ttyS2: no echo from the tower");
      s.SetDiagnostic(4, "There is no serial port 4 on this machine.");
    });
    QVERIFY(!w->TestLink());
    QCOMPARE(w->LabelCabling->toolTip(), QString("/dev/ttyS2: no echo from the tower"));
    QCOMPARE(w->LabelCom->toolTip(), QString("/dev/ttyS0 is the system console; it is never used for the tower.\n"
                                             "There is no serial port 4 on this machine."));
    w.Spirit->TowerOnPort(2);
    QVERIFY(w->TestLink());
    QCOMPARE(w->LabelCom->toolTip(), QString());  // a passed line has nothing to explain
  }

  // The chosen device (port 1) does not echo and the other ports do not open: the test's box
  // tells every failure in port order, the chosen device's first, though its line is the second.
  void theTestsBoxTellsTheFailuresInPortOrder() {
    TLinkWindow w([](TScriptedSpirit& s) {
      s.TowerOnPort(1);
      s.SetResult("CheckCabling", false, 1);
      s.SetDiagnostic(1, "/dev/ttyUSB0: no echo from the tower");
      s.SetDiagnostic(2, "/dev/ttyS1 is in use by another program.");
      s.SetDiagnostic(3, "There is no serial port 3 on this machine.");
      s.SetDiagnostic(4, "There is no serial port 4 on this machine.");
    });
    QVERIFY(!w->TestLink());
    QCOMPARE(w->GroupBoxInit->toolTip(),
             QString("Hardware FAIL! Please control the cabling.: /dev/ttyUSB0: no echo from the tower\n"
                     "Port Com not ready: /dev/ttyS1 is in use by another program.\n"
                     "Port Com not ready: There is no serial port 3 on this machine.\n"
                     "Port Com not ready: There is no serial port 4 on this machine."));
    w.Spirit->SetResult("CheckCabling", true, 1);
    QVERIFY(w->TestLink());
    QCOMPARE(w->GroupBoxInit->toolTip(), QString());
  }

  void pendingEventsRunBeforeEachPort() {
    TLinkWindow w([](TScriptedSpirit& s) { s.NoTower(); });
    QStringList order;
    w.Spirit->When("OpenPort", [&] { order << "OpenPort"; });
    QTimer::singleShot(0, [&] { order << "event"; });
    w->TestLink();
    QCOMPARE(order.mid(0, 2), QStringList({"event", "OpenPort"}));
  }

  void aControlErrorEndsTheTestWithFalseAndFreesTheLink() {
    TLinkWindow w([](TScriptedSpirit& s) { s.RaiseOn("CheckTower", "Tower timed out", 2); });
    QVERIFY(!w->TestLink());
    QCOMPARE(w.Boxes.size(), 1);
    QVERIFY(w.Boxes[0].startsWith("report: ") && w.Boxes[0].contains("Tower timed out"));
    QVERIFY(!w->Session.Busy());
    QVERIFY(w->RadioButtonShortRange->isEnabled() && w->RadioButtonLongRange->isEnabled());
    QVERIFY(w.Spirit->CallsTo({"PBAlive"}).isEmpty());
  }

  // While another link action holds LinkBusy, every entry point answers "already occupied" and
  // changes nothing: no call on the brick, the lines empty, the range buttons enabled.
  void alreadyOccupiedFromEveryEntryPoint() {
    const struct {
      const char* name;
      std::function<void(TLinkWindow&)> start;
      bool testsLink;  // the request is a link test: its lines are cleared first
    } entries[] = {
        {"send", [](TLinkWindow& w) { w->Download1->trigger(); }, false},
        {"initialization test", [](TLinkWindow& w) { w->SpeedButtonInit->click(); }, true},
        {"watchdog", [](TLinkWindow& w) { w->Timer1Timer(); }, true},
        {"range", [](TLinkWindow& w) { w->RadioButtonShortRange->click(); }, true},
        {"poll once", [](TLinkWindow& w) { w->ButtonPollOnce->click(); }, false},
        {"autopoll", [](TLinkWindow& w) { w->ButtonAutoPoll->click(); }, false},
    };
    for (const auto& entry : entries) {
      TLinkWindow w;
      ChoosePoll(w, "0-Variable", "5");
      w->Session.HoldLink();
      const bool timer2 = w->Session.RearmPending();
      entry.start(w);
      QVERIFY2(w.Boxes == QStringList{"error: already occupied"}, entry.name);
      QVERIFY2(w.Spirit->Calls.isEmpty(), entry.name);
      QVERIFY2(w->Session.Busy(), entry.name);
      QVERIFY2(w->Session.RearmPending() == timer2, entry.name);
      QVERIFY2(!w->Session.Autopolling(), entry.name);
      QVERIFY2(Lines(w).join("").isEmpty() == entry.testsLink, entry.name);
      QVERIFY2(w->RadioButtonShortRange->isEnabled() && w->RadioButtonLongRange->isEnabled(), entry.name);
    }
  }

  // A send asked for while the link test is still trying ports finds the link held.
  void aSendStartedDuringTheTestIsRefused() {
    TLinkWindow w;
    w.Program({Record(1, {0})});
    w.Spirit->When("OpenPort", [&] { w->Download1->trigger(); }, 1);
    QVERIFY(w->TestLink());
    QCOMPARE(w.Boxes, QStringList{"error: already occupied"});
    QVERIFY(w.Spirit->SentCalls().isEmpty());
  }

  void theWatchdogTestsAndIsPausedAndReArmedAroundASend() {
    TLinkWindow w;
    QVERIFY(w->Session.WatchdogRunning());
    QCOMPARE(w->Session.WatchdogInterval().count(), 300000);
    QVERIFY(!w->Session.RearmPending());

    w->CheckBox3->setChecked(false);
    w->Timer1Timer();
    QVERIFY(w->CheckBox3->isChecked());
    w.Spirit->RcxOff();
    w->Timer1Timer();
    QVERIFY(!w->CheckBox3->isChecked());
    w.Spirit->SetResult("PBAlive", true);

    w.Program({Record(1, {0})});
    w->Download1->trigger();
    QVERIFY(!w->Session.WatchdogRunning());
    QVERIFY(w->Session.RearmPending());
    QCOMPARE(w->Session.RearmInterval().count(), 5000);
    w->Session.Timer2Timer();
    QVERIFY(!w->Session.RearmPending());
    QVERIFY(w->Session.WatchdogRunning());
    QVERIFY(w->Session.WatchdogLeft().count() > 299000);  // a full period from the re-arm
  }

  // An action started within 5000 ms of the last one's end finds the re-arm still pending; it must
  // not wake the watchdog in the middle of the action (an autopoll may run for hours).
  void aPendingReArmIsCancelledWhileASendOrPollRuns() {
    const struct {
      const char* name;
      std::function<void(TLinkWindow&)> start;
    } entries[] = {
        {"send", [](TLinkWindow& w) { w->Download1->trigger(); }},
        {"poll once", [](TLinkWindow& w) { w->ButtonPollOnce->click(); }},
        {"autopoll", [](TLinkWindow& w) { w->ButtonAutoPoll->click(); w->Session.Timer3Timer(); }},
    };
    for (const auto& entry : entries) {
      TLinkWindow w;
      w.Program({Record(11, {0, 5})});  // the send polls too: Poll is the call made while each action runs
      ChoosePoll(w, "0-Variable", "5");
      w->Session.ReleaseLink();  // the re-arm pending, as right after an action
      bool watchdogAsleep = false;
      w.Spirit->When("Poll", [&] { watchdogAsleep = !w->Session.WatchdogRunning() && !w->Session.RearmPending(); });
      entry.start(w);
      QVERIFY2(w.Spirit->CountOf("Poll") == 1, entry.name);
      QVERIFY2(watchdogAsleep, entry.name);
      QVERIFY2(w.Boxes.isEmpty(), entry.name);
    }
  }

  void theReArmTimerFiresOnceByItself() {
    TLinkWindow w;
    w->Session.SetWatchdogIntervals(Kelvaro::WatchdogInterval,
                                    std::chrono::milliseconds(1));  // the program's is 5000 ms
    QVERIFY(w->Session.HoldLink());  // the watchdog paused
    w->Session.ReleaseLink();
    QTRY_VERIFY_WITH_TIMEOUT(w->Session.WatchdogRunning(), 2000);
    QVERIFY(!w->Session.RearmPending());
  }

  void shortRangeIsSentOrMovesBackWithOneBeep() {
    {
      TLinkWindow w;
      w->RadioButtonShortRange->click();
      QVERIFY(w->RadioButtonShortRange->isChecked());
      QCOMPARE(w.Spirit->CallsTo({"PBTxPower"}), QStringList{"PBTxPower(0)"});
      QCOMPARE(w.Beeps, 0);
      w->RadioButtonLongRange->click();
      QCOMPARE(w.Spirit->CallsTo({"PBTxPower"}), QStringList({"PBTxPower(0)", "PBTxPower(1)"}));
    }
    {
      TLinkWindow w([](TScriptedSpirit& s) { s.SetResult("PBTxPower", false); });
      w->RadioButtonShortRange->click();
      QVERIFY(w->RadioButtonLongRange->isChecked());
      QCOMPARE(w.Spirit->CallsTo({"PBTxPower"}), QStringList{"PBTxPower(0)"});
      QCOMPARE(w.Beeps, 1);
      w->RadioButtonShortRange->click();  // the guard is down again: the next choice is sent
      QCOMPARE(w.Spirit->CallsTo({"PBTxPower"}), QStringList({"PBTxPower(0)", "PBTxPower(0)"}));
      QCOMPARE(w.Beeps, 2);
      QVERIFY(w.Boxes.isEmpty());
    }
    {
      TLinkWindow w([](TScriptedSpirit& s) { s.NoTower(); });
      w->RadioButtonShortRange->click();
      QVERIFY(w->RadioButtonShortRange->isChecked());  // the new choice stays, nothing is sent
      QVERIFY(w.Spirit->CallsTo({"PBTxPower"}).isEmpty());
      QCOMPARE(w.Beeps, 0);
    }
  }

  void startUpSendsLongRangeOnlyWhenTheLinkAnswers() {
    auto spirit = std::make_unique<TScriptedSpirit>();
    TScriptedSpirit* calls = spirit.get();
    TFormEditProgram window(std::move(spirit));
    QVERIFY(calls->Calls.isEmpty());  // nothing is asked before the window shows
    bool shownAtFirstPort = false;
    calls->When(
        "SetComPortNo", [&] { shownAtFirstPort = window.isVisible() && window.windowHandle()->isExposed(); }, 1);
    window.show();
    QVERIFY(QTest::qWaitFor([&] { return !window.Session.StartupLinkTestPending(); }));
    QVERIFY(shownAtFirstPort);
    QCOMPARE(calls->CallsTo({"PBTxPower"}), QStringList{"PBTxPower(1)"});
    QVERIFY(window.CheckBox3->isChecked());
    QVERIFY(window.RadioButtonLongRange->isChecked());
    QVERIFY(window.Panel2->isHidden() && window.Panel3->isHidden());
  }

  void hideRaisesTheButtonAndTheInitButtonStopsAnAutopoll() {
    TLinkWindow w;
    w->SpeedButtonPoll->click();
    ChoosePoll(w, "0-Variable", "5");
    w->ButtonAutoPoll->click();
    QVERIFY(w->Session.Autopolling());
    w->SpeedButtonInit->click();
    QVERIFY(!w->Session.Autopolling());
    QVERIFY(!w->Session.Autopolling());
    QVERIFY(w->Panel3->isHidden());
    QVERIFY(!w->Panel2->isHidden());
    QVERIFY(w->SpeedButtonInit->isChecked() && !w->SpeedButtonPoll->isChecked());
    QVERIFY(w->CheckBox3->isChecked());
    QVERIFY(w.Boxes.isEmpty());
    w->Button1->click();
    QVERIFY(w->Panel2->isHidden());
    QVERIFY(!w->SpeedButtonInit->isChecked());
  }
};

QTEST_MAIN(TestLinkTest)
#include "tst_link_test.moc"
