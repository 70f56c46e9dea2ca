// "Se&nd" in the real window on the scripted brick: one call per record, the refusals, a send
// stopped by a transfer error or by a control error, the download-done handler, and the closing
// steps on every way out.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include "tests/window/link_window.h"
#include "window/application.h"

class TestSending : public QObject {
  Q_OBJECT

 private:
  // The state every way out of a send leaves: cursor back, watchdog re-arming, link free.
  static void VerifyClosed(TLinkWindow& w) {
    QVERIFY(!w->Session.Busy());
    QVERIFY(w->Session.RearmPending());
    QCOMPARE(w->Session.RearmInterval().count(), 5000);
    QVERIFY(!IsBusyCursor(w->cursor()));
  }

 private slots:
  void sendsOneCallPerRecordAndPassesOverResumeTask() {
    TLinkWindow w;
    w.Program({Record(28, {0}), Record(4, {6}), Record(31, {1}), Record(7, {12, 2, 5}), Record(56), Record(30, {0})});
    w->CheckBox3->setChecked(false);
    w->Download1->trigger();
    QCOMPARE(w.Spirit->SentCalls(),
             QStringList({"BeginOfTask(0)", "SetFwd(10)", "SetPower(012,2,5)", "Endoftask()", "StartTask(0)"}));
    QVERIFY(w.Spirit->Calls.first().startsWith("SetComPortNo"));  // the link test comes first
    QVERIFY(w->CheckBox3->isChecked());
    QVERIFY(!w->Session.WatchdogRunning());
    QVERIFY(w.Boxes.isEmpty());
    VerifyClosed(w);
  }

  void anEmptyCheckedProgramSendsNothingButRunsTheClosingSteps() {
    TLinkWindow w;
    w.Program({});
    w->CheckBox3->setChecked(false);
    w->Download1->trigger();
    QVERIFY(w.Spirit->SentCalls().isEmpty());
    QVERIFY(w->CheckBox3->isChecked());
    VerifyClosed(w);
  }

  void refusesWithoutLinkOrCheckAndSendsNothing() {
    {
      TLinkWindow w([](TScriptedSpirit& s) { s.NoTower(); });
      w.Program({Record(1, {0})});
      w->Download1->trigger();
      QCOMPARE(w.Boxes, QStringList{"error: RCX not online"});
      QVERIFY(w.Spirit->SentCalls().isEmpty());
      QVERIFY(w->Session.WatchdogRunning());  // refused before the watchdog is paused
      VerifyClosed(w);
    }
    {
      TLinkWindow w;
      w.Program({Record(1, {0})}, false);
      w->CheckBox3->setChecked(false);
      w->Download1->trigger();
      QCOMPARE(w.Boxes, QStringList{"error: First check and compile"});
      QVERIFY(w.Spirit->SentCalls().isEmpty());
      QVERIFY(!w->CheckBox3->isChecked());
      QVERIFY(!w->Session.WatchdogRunning());
      VerifyClosed(w);
    }
  }

  void aTransferErrorStopsTheSendBeforeTheNextRecord() {
    TLinkWindow w([](TScriptedSpirit& s) { s.DownloadDoneOn("Endoftask", 4, 3, 1); });
    w.Program({Record(28, {3}), Record(1, {0}), Record(56), Record(30, {3}), Record(41, {1})});
    w->Download1->trigger();
    QCOMPARE(w.Spirit->SentCalls(), QStringList({"BeginOfTask(3)", "On(0)", "Endoftask()"}));
    QCOMPARE(w.Boxes, QStringList{"error: An error occured while transmitting task 3"});
    QCOMPARE(w.Beeps, 1);
    QVERIFY(!w->CheckBox2->isChecked());
    emit w.Spirit->OnDownloadDone(0, 4);  // a late report of the stopped send ticks nothing
    QVERIFY(!w->CheckBox2->isChecked());
    VerifyClosed(w);
  }

  void aGoodDownloadPlaysSound2AndTicksDownloadedALaterErrorUnticks() {
    TLinkWindow w([](TScriptedSpirit& s) {
      s.DownloadDoneOn("Endoftask", 0, 0, 1);
      s.DownloadDoneOn("EndofSub", 0, 1, 1);
    });
    w.Program({Record(28, {0}), Record(56), Record(33, {1}), Record(55)});
    w->Download1->trigger();
    QCOMPARE(w.Spirit->SentCalls(),
             QStringList({"BeginOfTask(0)", "Endoftask()", "PlaySystemSound(2)", "BeginOfSub(1)", "EndofSub()",
                          "PlaySystemSound(2)"}));
    QVERIFY(w->CheckBox2->isChecked());
    QVERIFY(w.Boxes.isEmpty());

    w.Spirit->DownloadDoneOn("Endoftask", 7, 2, 1);
    w.Program({Record(28, {2}), Record(56), Record(30, {2})});
    w.Spirit->Calls.clear();
    w->Download1->trigger();
    QCOMPARE(w.Spirit->SentCalls(), QStringList({"BeginOfTask(2)", "Endoftask()"}));
    QVERIFY(!w->CheckBox2->isChecked());
    QCOMPARE(w.Boxes, QStringList{"error: An error occured while transmitting task 2"});
  }

  void aControlErrorEndsTheSendAtThatRecordAndReachesTheReport() {
    TLinkWindow w([](TScriptedSpirit& s) { s.RaiseOn("SetFwd", "Tower not responding"); });
    w.Program({Record(1, {0}), Record(4, {1}), Record(2, {0})});
    w->Download1->trigger();
    QCOMPARE(w.Spirit->SentCalls(), QStringList({"On(0)", "SetFwd(1)"}));
    QCOMPARE(w.Boxes.size(), 1);
    QVERIFY(w.Boxes[0].startsWith("report: "));
    QVERIFY(w.Boxes[0].contains("Tower not responding"));
    VerifyClosed(w);
  }

  void downloadDoneAfterAStopOnlyUnticksAndFreesTheLink() {
    TLinkWindow w([](TScriptedSpirit& s) { s.DownloadDoneOn("Endoftask", 1, 0, 1); });
    w.Program({Record(28, {0}), Record(56)});
    w->Download1->trigger();
    w.Boxes.clear();
    w.Spirit->Calls.clear();
    w->Session.HoldLink();
    w->CheckBox2->setChecked(true);
    emit w.Spirit->OnDownloadDone(0, 1);
    QVERIFY(!w->CheckBox2->isChecked());
    QVERIFY(!w->Session.Busy());
    QVERIFY(w.Spirit->Calls.isEmpty());
    QVERIFY(w.Boxes.isEmpty());
    QCOMPARE(w.Beeps, 1);
  }

  // The strip under the editors says how far the send is, records and blocks of all and the
  // time left, for the whole send; then how it ended and how long it took, until the next action.
  void theStripUnderTheEditorsShowsHowFarTheSendIs() {
    TLinkWindow w([](TScriptedSpirit& s) { s.DownloadDoneOn("Endoftask", 0, 0, 1); });
    w.Program({Record(28, {0}), Record(1, {0}), Record(56), Record(30, {0})});
    QLabel* strip = w->LabelSendProgress;
    QStringList seen;
    auto look = [&] { seen << (strip->isVisible() ? strip->text().section(", about", 0, 0) : QString("(none)")); };
    for (const char* call : {"BeginOfTask", "On", "Endoftask", "StartTask"}) w.Spirit->When(call, look);
    QVERIFY(!strip->isVisible());
    w->Download1->trigger();
    // The brick reports the block inside Endoftask's call, before the strip is looked at there.
    QCOMPARE(seen, QStringList({"Sending: 0 of 4 records, 0 of 1 blocks", "Sending: 1 of 4 records, 0 of 1 blocks",
                                "Sending: 2 of 4 records, 1 of 1 blocks", "Sending: 3 of 4 records, 1 of 1 blocks"}));
    QVERIFY(strip->isVisible());
    QVERIFY2(QRegularExpression("^Sent in (under 1|\\d+) s$").match(strip->text()).hasMatch(),
             qPrintable(strip->text()));
    // Where the user looks: below the editors, inside the window.
    QVERIFY(strip->geometry().top() >= w->Memo1->geometry().bottom());
    QVERIFY(w->centralWidget()->rect().contains(strip->geometry()));
    QVERIFY(w.Boxes.isEmpty());
    w->Check1->trigger();  // the next action; the check's own finding may take the strip
    QVERIFY(!strip->isVisible() || !strip->text().startsWith("Sent in"));
  }

  // How a send ended, one row a way out; the text stays until the program is edited.
  void theStripSaysHowTheSendEnded_data() {
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("said");
    QTest::newRow("refused") << 0 << "^Not sent: RCX not online$";
    QTest::newRow("stopped") << 1 << "^Send stopped by a transfer error \\(code 1\\) after (under 1|\\d+) s$";
    QTest::newRow("a block failed") << 2 << "^Sent in (under 1|\\d+) s, but 1 of 2 blocks failed$";
  }

  void theStripSaysHowTheSendEnded() {
    QFETCH(int, way);
    QFETCH(QString, said);
    TLinkWindow w([way](TScriptedSpirit& s) {
      if (way == 0) s.NoTower();
      if (way == 1) s.DownloadDoneOn("Endoftask", 1, 0, 1);
      if (way == 2) {
        s.DownloadDoneOn("Endoftask", 0, 0, 1);
        s.DownloadDoneOn("EndofSub", 1, 1, 1);
      }
    });
    if (way == 2)
      w.Program({Record(28, {0}), Record(56), Record(33, {1}), Record(55)});
    else
      w.Program({Record(28, {0}), Record(56), Record(28, {1}), Record(56)});
    w->Download1->trigger();
    QLabel* strip = w->LabelSendProgress;
    QVERIFY(strip->isVisible());
    QVERIFY2(QRegularExpression(said).match(strip->text()).hasMatch(), qPrintable(strip->text()));
    w->Memo1->insertPlainText(" ");
    QVERIFY(!strip->isVisible());
  }

  // The error box opens inside a call of the send; a send started from it runs whole, and the
  // first send must not carry on with its remaining records afterwards, nor overwrite the
  // "Downloaded" of the send that took over.
  void aSendStartedInsideTheErrorBoxEndsTheEarlierSend() {
    TLinkWindow w([](TScriptedSpirit& s) {
      s.DownloadDoneOn("Endoftask", 1, 0, 1);
      s.DownloadDoneOn("Endoftask", 0, 0, 2);
    });
    w.Program({Record(28, {0}), Record(56), Record(30, {0})});
    w.WhileBoxOpen = [&w](const QString&) { w->Download1->trigger(); };
    w->Download1->trigger();
    QCOMPARE(w.Spirit->CountOf("StartTask"), 1);
    QCOMPARE(w.Spirit->CountOf("Endoftask"), 2);
    QCOMPARE(w.Boxes, QStringList{"error: An error occured while transmitting task 0"});
    QVERIFY(w->CheckBox2->isChecked());
    VerifyClosed(w);
  }
};

QTEST_MAIN(TestSending)
#include "tst_sending.moc"
