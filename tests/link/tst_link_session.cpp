// The link session without any widget, on the scripted brick control: the result lines with the
// reasons of every failed port, the ports dealt out once per test with the chosen device first,
// "occupied", a control error, the send's refusals, records, progress and closing steps and its
// stop after a transfer error, holding the link as an autopoll does, the watchdog's re-arm, the
// autopoll loop, the start-up link test, polling and SetVar, and the start of a user action
// before each of them.
#include <QFile>
#include <functional>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "link/link_session.h"
#include "tests/support/scripted_spirit.h"

namespace {

// The scripted control, noting each start of a user action among its calls.
class TActionSpirit : public TScriptedSpirit {
 public:
  void BeginUserAction() override { Calls << "BeginUserAction()"; }
};

TCommandRecord Record(int32_t command, std::array<int32_t, 5> params = {-1, -1, -1, -1, -1}) {
  TCommandRecord record;
  record.Command = command;
  record.Params = params;
  return record;
}

TCommandList Program(std::initializer_list<TCommandRecord> records) {
  TCommandList program;
  for (const TCommandRecord& record : records) program.CommandList[program.CommandCount++] = record;
  return program;
}

TPortInfo Device(const QString& path) {
  TPortInfo port;
  port.Device = path;
  return port;
}

// A line as the observer saw it: "+text" passed, "-text|why" failed.
QString Seen(const QList<QVariant>& signal) {
  const bool passed = signal[2].toBool();
  return (passed ? "+" : "-") + signal[1].toString() + (passed ? "" : "|" + signal[3].toString());
}

}  // namespace

class TstLinkSession : public QObject {
  Q_OBJECT

 private slots:
  void linesComeAsTheyAreFoundWithTheReasonsOfEveryFailedPort() {
    TActionSpirit spirit;
    spirit.TowerOnPort(4);
    spirit.SetResult("OpenPort", true, 2);
    spirit.SetResult("CheckCabling", false, 2);
    spirit.SetDiagnostic(1, "/dev/ttyS0 is the system console");
    spirit.SetDiagnostic(2, "/dev/ttyUSB0: no echo from the tower");
    spirit.SetDiagnostic(3, "There is no serial port 3");
    TLinkSession session(spirit);
    QSignalSpy cleared(&session, &TLinkSession::LinesCleared);
    QSignalSpy lines(&session, &TLinkSession::LineShown);
    const TLinkTestResult result = session.TestLink();
    QVERIFY(result.Passed && !result.Occupied && result.ControlError.isEmpty());
    QCOMPARE(cleared.size(), 1);
    QStringList seen;
    for (const QList<QVariant>& line : lines) seen << Seen(line);
    QCOMPARE(seen, QStringList({"-Port Com not ready|/dev/ttyS0 is the system console",
                                "-Hardware FAIL! Please control the cabling.|/dev/ttyUSB0: no echo from the tower",
                                "-Port Com not ready|/dev/ttyS0 is the system console\nThere is no serial port 3",
                                "+Port Com 4 Ready", "+Hardware cabling OK", "+Tower hardware and battery OK",
                                "+RCX-Activated", "+7800 mV"}));
    QCOMPARE(spirit.Calls.first(), QString("BeginUserAction()"));
    QCOMPARE(spirit.ComPortNo(), int16_t(4));
    QVERIFY(!session.Busy());
  }

  // The chosen device (port 1) opens but does not echo, the other ports do not open: the test's
  // failures come in port order, the chosen device's first, though its line is the second. A
  // line that passes later takes its failures with it.
  void failuresComeInPortOrderWithTheChosenDeviceFirst() {
    TScriptedSpirit spirit;
    spirit.TowerOnPort(1);
    spirit.SetResult("CheckCabling", false, 1);
    spirit.SetDiagnostic(1, "/dev/ttyUSB0: no echo from the tower");
    spirit.SetDiagnostic(2, "/dev/ttyS1 is in use by another program.");
    spirit.SetDiagnostic(3, "There is no serial port 3");
    TLinkSession session(spirit);
    TLinkTestResult result = session.TestLink();
    QVERIFY(!result.Passed);
    QCOMPARE(result.Failures,
             QStringList({"Hardware FAIL! Please control the cabling.: /dev/ttyUSB0: no echo from the tower",
                          "Port Com not ready: /dev/ttyS1 is in use by another program.",
                          "Port Com not ready: There is no serial port 3", "Port Com not ready"}));
    spirit.SetResult("OpenPort", true, 4);
    spirit.RcxOff();
    result = session.TestLink();
    QCOMPARE(result.Failures, QStringList({"RCX Not Activated"}));  // port 4 passed the port and cabling lines
    spirit.SetResult("PBAlive", true);
    QVERIFY(session.TestLink().Failures.isEmpty());
  }

  void occupiedAndControlErrorsLeaveTheLinkFree() {
    TScriptedSpirit spirit;
    TLinkSession session(spirit);
    QVERIFY(session.HoldLink());
    TLinkTestResult result = session.TestLink();
    QVERIFY(result.Occupied && !result.Passed);
    QVERIFY(spirit.Calls.isEmpty());
    session.ReleaseLink();
    spirit.RaiseOn("PBAlive", "Tower not responding");
    result = session.TestLink();
    QVERIFY(!result.Passed && !result.Occupied);
    QCOMPARE(result.ControlError, QString("Tower not responding"));
    QVERIFY(!session.Busy());
  }

  void portsAreDealtOncePerTestWithTheChosenDeviceFirst() {
    int asked = 0;
    auto ports = std::make_shared<TTowerPorts>("/dev/chosen", [&asked] {
      ++asked;
      return QList<TPortInfo>{Device("/dev/ttyUSB0"), Device("/dev/chosen"), Device("/dev/ttyACM0"),
                              Device("/dev/ttyS0"), Device("/dev/ttyS1")};
    });
    TScriptedSpirit spirit;
    spirit.NoTower();
    TLinkSession session(spirit, ports);
    session.TestLink();
    QCOMPARE(asked, 1);  // four ports tried, the machine asked once
    QCOMPARE(spirit.CountOf("OpenPort"), 4);
    const QStringList devices{ports->Device(1), ports->Device(2), ports->Device(3), ports->Device(4), ports->Device(5)};
    QCOMPARE(devices, QStringList({"/dev/chosen", "/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0", ""}));
    ports->SetChosen({});
    session.TestLink();
    QCOMPARE(asked, 2);
    QCOMPARE(ports->Device(1), QString("/dev/ttyUSB0"));
  }

  // A chosen symlink (a udev or /dev/serial/by-id/ name) and the device it leads to are one port.
  void aChosenNameOfAListedDeviceIsNotTriedTwice() {
    QTemporaryDir folder;
    QFile device(folder.filePath("ttyUSB0"));
    QVERIFY(device.open(QIODevice::WriteOnly));
    const QString link = folder.filePath("by-id-tower");
    QVERIFY(QFile::link(device.fileName(), link));
    TTowerPorts ports(link, [&] { return QList<TPortInfo>{Device(device.fileName()), Device("/dev/ttyS1")}; });
    ports.Enumerate();
    QCOMPARE(ports.Ports().size(), 2);
    QCOMPARE(ports.Device(1), link);
    QCOMPARE(ports.Device(2), QString("/dev/ttyS1"));
  }

  void sendReportsEachRecordAndStopsAfterATransferError() {
    TActionSpirit spirit;
    spirit.DownloadDoneOn("Endoftask", 0, 0, 1);
    spirit.DownloadDoneOn("Endoftask", 1, 3, 2);
    TLinkSession session(spirit);
    QSignalSpy progress(&session, &TLinkSession::RecordSending);
    QSignalSpy downloaded(&session, &TLinkSession::DownloadedChanged);
    QSignalSpy failed(&session, &TLinkSession::TransferFailed);
    const TCommandList program = Program({Record(28, {0}), Record(56), Record(28, {3}), Record(56), Record(30, {0})});
    const TSendResult sent = session.Send(program, {.TestLink = false});
    QCOMPARE(sent.End, TSendEnd::Stopped);
    QCOMPARE(progress.size(), 4);  // StartTask is never sent
    for (int i = 0; i < 4; ++i) QCOMPARE(progress[i], QList<QVariant>({i, 5}));
    QCOMPARE(downloaded.size(), 3);
    QCOMPARE(downloaded[0][0].toBool(), true);
    QCOMPARE(downloaded[2][0].toBool(), false);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0], QList<QVariant>({int16_t(1), int16_t(3), QString()}));
    QVERIFY(!session.Busy() && session.RearmPending());
    QCOMPARE(sent.DownloadsDone, 1);
    QCOMPARE(sent.DownloadsFailed, 1);
    QCOMPARE(sent.LastDownloadError, int16_t(1));
    QCOMPARE(spirit.SentCalls(), QStringList({"BeginUserAction()", "BeginOfTask(0)", "Endoftask()",
                                              "PlaySystemSound(2)", "BeginOfTask(3)", "Endoftask()"}));
  }

  void aHeldLinkKeepsOthersOutAndTheWatchdogAsleep() {
    TScriptedSpirit spirit;
    TLinkSession session(spirit);
    QCOMPARE(session.WatchdogInterval().count(), 300000);
    QCOMPARE(session.RearmInterval().count(), 5000);
    session.StartWatchdog();
    session.ReleaseLink();  // a re-arm pending beside it
    QVERIFY(session.WatchdogRunning() && session.RearmPending());
    QVERIFY(session.HoldLink());
    QVERIFY(session.Busy() && !session.WatchdogRunning() && !session.RearmPending());
    QVERIFY(!session.HoldLink());
    QVERIFY(session.TestLink().Occupied);
    QVERIFY(session.Poll(0, 1).has_value());  // the holder polls
    session.ReleaseLink();
    QVERIFY(!session.Busy() && session.RearmPending() && !session.WatchdogRunning());
    session.Timer2Timer();
    QVERIFY(session.WatchdogRunning() && !session.RearmPending());
  }

  void pollAndSetVarBeginAnActionAndFailHonestly() {
    TActionSpirit spirit;
    spirit.SetValue("Poll", 77);
    TLinkSession session(spirit);
    QCOMPARE(session.Poll(0, 3), std::optional<int16_t>(77));
    QVERIFY(session.SetVar(4, -5));
    QCOMPARE(spirit.Calls, QStringList({"BeginUserAction()", "Poll(0,3)", "BeginUserAction()", "SetVar(4,2,-5)"}));
    spirit.RaiseOn("Poll", "Communication problem");
    spirit.RaiseOn("SetVar", "Not sent");
    QCOMPARE(session.Poll(0, 3), std::nullopt);
    QVERIFY(!session.SetVar(4, 1));
  }

  // A tick that falls due while a poll runs is dropped, not queued; a failed poll ends the
  // autopoll and gives the link back.
  void theAutopollPollsTheChoiceDropsTicksInAPollAndEndsAtAnError() {
    TScriptedSpirit spirit;
    spirit.SetValue("Poll", 12);
    TLinkSession session(spirit);
    session.ChoosePollSource(1);
    session.ChoosePollNumber(2);
    session.SetPollInterval(3600000);  // ticks come from here only
    QSignalSpy values(&session, &TLinkSession::AutopollValue);
    QSignalSpy failed(&session, &TLinkSession::AutopollFailed);
    QSignalSpy stopped(&session, &TLinkSession::AutopollStopped);
    QVERIFY(session.StartAutopoll());
    QVERIFY(session.Busy() && session.Autopolling() && !session.WatchdogRunning());
    QVERIFY(!session.StartAutopoll());
    spirit.When("Poll", [&] { session.Timer3Timer(); }, 1);
    session.Timer3Timer();
    QCOMPARE(spirit.CallsTo({"Poll"}), QStringList{"Poll(1,2)"});
    QCOMPARE(values.size(), 1);
    QCOMPARE(values[0][0].value<int16_t>(), int16_t(12));
    spirit.RaiseOn("Poll", "Communication problem");
    session.Timer3Timer();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(stopped.size(), 1);
    QVERIFY(!session.Autopolling() && !session.Busy() && session.RearmPending());
    session.StopAutopoll();  // stopped already: nothing more
    QCOMPARE(stopped.size(), 1);
  }

  // Poll once holds the link while the choice is judged and the result shown, and gives it back
  // on every way out; a held link refuses it before the choice is asked.
  void pollOnceHoldsTheLinkWhileItsResultIsShown() {
    TScriptedSpirit spirit;
    spirit.SetValue("Poll", 9);
    TLinkSession session(spirit);
    session.ChoosePollNumber(4);
    const struct {
      const char* name;
      bool chosen;
      bool raises;
      TPollEnd end;
    } cases[] = {
        {"polled", true, false, TPollEnd::Polled},
        {"not chosen", false, false, TPollEnd::NotChosen},
        {"failed", true, true, TPollEnd::Failed},
    };
    for (const auto& c : cases) {
      if (c.raises) spirit.RaiseOn("Poll", "Communication problem", 1);
      bool heldWhenShown = false;
      const TPollOnceResult poll = session.PollOnce([&] { return session.Busy() && c.chosen; },
                                                    [&](const TPollOnceResult&) { heldWhenShown = session.Busy(); });
      QVERIFY2(poll.End == c.end && heldWhenShown, c.name);
      QVERIFY2(!session.Busy() && session.RearmPending(), c.name);
    }
    QCOMPARE(spirit.CallsTo({"Poll"}), QStringList({"Poll(0,4)", "Poll(0,4)"}));
    QVERIFY(session.HoldLink());
    bool asked = false;
    std::optional<TPollEnd> shown;
    QCOMPARE(session.PollOnce([&] { return asked = true; }, [&](const TPollOnceResult& r) { shown = r.End; }).End,
             TPollEnd::Occupied);
    QVERIFY(!asked && shown == TPollEnd::Occupied && session.Busy());
  }

  // "SetVar" refuses in order: the caller's judgement of the choice, a source that is no variable,
  // an entry that is no integer; only then is the chosen variable set, with the entry's low 16 bits.
  void setChosenVarRefusesInOrderBeforeAnythingIsSent() {
    const struct {
      const char* name;
      bool chosen;
      int source;
      const char* entry;
      bool raises;
      TSetVarEnd end;
    } cases[] = {
        {"not chosen", false, 1, "x", false, TSetVarEnd::NotChosen},
        {"no variable", true, 1, "x", false, TSetVarEnd::NoVariable},
        {"bad entry", true, 0, "1.5", false, TSetVarEnd::BadEntry},
        {"not taken", true, 0, "7", true, TSetVarEnd::NotTaken},
        {"set", true, 0, "65537", false, TSetVarEnd::Set},
    };
    TScriptedSpirit spirit;
    TLinkSession session(spirit);
    session.ChoosePollNumber(6);
    for (const auto& c : cases) {
      session.ChoosePollSource(c.source);
      if (c.raises) spirit.RaiseOn("SetVar", "Not sent", 1);
      QVERIFY2(session.SetChosenVar([&] { return c.chosen; }, c.entry) == c.end, c.name);
    }
    QCOMPARE(spirit.CallsTo({"SetVar"}), QStringList({"SetVar(6,2,7)", "SetVar(6,2,1)"}));
  }

  // The autopoll's start is refused while the link is held, then when the link test fails; a
  // range is asked only of a link that passed its test; the watchdog's test is skipped while a
  // call is under way.
  void theAutopollStartsOnlyOnAFreeLinkThatAnswers() {
    TScriptedSpirit spirit;
    TLinkSession session(spirit);
    QVERIFY(session.HoldLink());
    QCOMPARE(session.BeginAutopoll(), TAutopollStart::Occupied);
    QCOMPARE(spirit.CountOf("OpenPort"), 0);
    session.ReleaseLink();
    spirit.RcxOff();
    QCOMPARE(session.BeginAutopoll(), TAutopollStart::LinkDown);
    QVERIFY(!session.Autopolling() && !session.Busy());
    spirit.SetResult("PBAlive", true);
    QCOMPARE(session.BeginAutopoll(), TAutopollStart::Started);
    QVERIFY(session.Autopolling() && session.Busy());
    session.StopAutopoll();
    QCOMPARE(session.ChooseRange(0), std::optional<bool>(true));
    spirit.SetResult("PBTxPower", false);
    QCOMPARE(session.ChooseRange(1), std::optional<bool>(false));
    spirit.RcxOff();
    QCOMPARE(session.ChooseRange(1), std::nullopt);
    QCOMPARE(spirit.CallsTo({"PBTxPower"}), QStringList({"PBTxPower(0)", "PBTxPower(1)"}));
    spirit.SetResult("PBAlive", true);
    std::optional<bool> inCall{true};
    session.Calls.Run([&] { inCall = session.WatchdogTest(); });
    QCOMPARE(inCall, std::nullopt);
    QCOMPARE(session.WatchdogTest(), std::optional<bool>(true));
  }

  // Its second trigger falling due inside the first one's test leaves that test alone.
  void theStartupLinkTestRunsOnceAndNotInsideItself() {
    TScriptedSpirit spirit;
    TLinkSession session(spirit);
    bool inner = true;
    spirit.When("OpenPort", [&] { inner = session.StartupLinkTest(); }, 1);
    QVERIFY(session.StartupLinkTestPending());
    QVERIFY(session.StartupLinkTest());
    QVERIFY(!inner);
    QCOMPARE(spirit.CountOf("OpenPort"), 1);
    QCOMPARE(spirit.CallsTo({"PBTxPower"}), QStringList{"PBTxPower(1)"});
    QVERIFY(!session.StartupLinkTestPending());
    QVERIFY(!session.StartupLinkTest());
    QCOMPARE(spirit.CountOf("OpenPort"), 1);
  }

  // Every refusal in the order the user meets it; after the first, the closing steps run too.
  void aSendIsRefusedInOrderAndClosesTheLinkOnEveryWayOut() {
    const struct {
      const char* name;
      std::function<void(TScriptedSpirit&, TLinkSession&)> set;
      TSendOptions options;
      QString refusal;
      bool closed;  // the closing steps ran: the re-arm pending
    } cases[] = {
        {"held", [](TScriptedSpirit&, TLinkSession& s) { s.HoldLink(); }, {}, "already occupied", false},
        {"no tower", [](TScriptedSpirit& b, TLinkSession&) { b.NoTower(); }, {}, "RCX not online", true},
        {"unchecked", [](TScriptedSpirit&, TLinkSession&) {}, {.Checked = false}, "First check and compile", true},
    };
    for (const auto& c : cases) {
      TScriptedSpirit spirit;
      TLinkSession session(spirit);
      c.set(spirit, session);
      QSignalSpy refused(&session, &TLinkSession::SendRefused);
      const TSendResult sent = session.Send(Program({Record(1, {0})}), c.options);
      QVERIFY2(sent.End == TSendEnd::Refused && sent.Refusal == c.refusal, c.name);
      QVERIFY2(refused.size() == 1 && refused[0][0].toString() == c.refusal, c.name);
      QVERIFY2(spirit.SentCalls().isEmpty(), c.name);
      QVERIFY2(session.RearmPending() == c.closed, c.name);
    }
  }

  // How far a send is goes out before the first record and after each, the blocks as the brick
  // takes them, the time left once a record has gone.
  void aSendReportsItsProgressToTheEnd() {
    TScriptedSpirit spirit;
    spirit.DownloadDoneOn("Endoftask", 0, 0, 1);
    spirit.DownloadDoneOn("EndofSub", 0, 1, 1);
    TLinkSession session(spirit);
    QList<TSendProgress> seen;
    connect(&session, &TLinkSession::SendProgressed, this, [&seen](const TSendProgress& p) { seen << p; });
    session.Send(Program({Record(28, {0}), Record(56), Record(33, {1}), Record(55), Record(30, {0})}));
    QVERIFY(seen.size() >= 6);
    QCOMPARE(seen.first().RecordsSent, 0);
    // Before the task's close, its whole download is still to come.
    QVERIFY(seen[1].RecordsSent == 1 && seen[1].TimeLeft >= 5 * std::chrono::milliseconds(40));
    QCOMPARE(seen.last().RecordsSent, 5);
    QCOMPARE(seen.last().Records, 5);
    QCOMPARE(seen.last().BlocksSent, 2);
    QCOMPARE(seen.last().Blocks, 2);
    QCOMPARE(seen.last().TimeLeft, std::chrono::milliseconds(0));
  }
};

QTEST_GUILESS_MAIN(TstLinkSession)
#include "tst_link_session.moc"
