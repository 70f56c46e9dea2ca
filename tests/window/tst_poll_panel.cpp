// The poll panel in the real window on the scripted brick: its lists, Poll once, the warnings,
// the time and entry fields, SetVar, and the autopoll with its ticks and every way it stops.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "tests/window/link_window.h"
#include "window/application.h"

namespace {

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

// Opens the panel and chooses a source and a number as the user would, by their texts.
void Choose(TLinkWindow& w, const QString& source, const QString& number) {
  w->SpeedButtonPoll->click();
  // The source has to come first: changing it refills the number list and empties its text, so a
  // number entered earlier would be lost.
  w->ComboBoxSource->setEditText(source);
  w->ComboboxNumber->setEditText(number);
}

// Types a field's text and leaves it for the next field, which runs the field's exit handler.
void Leave(TLinkWindow& w, QLineEdit* field, const QString& text) {
  // The field must have the focus before it can lose it; setting the text alone would not run the
  // exit handler.
  field->setFocus(Qt::TabFocusReason);
  field->setText(text);
  // EditTime passes the focus to EditEntry and any other field passes it to EditTime, so the focus
  // really moves.
  QLineEdit* next = field == w->EditTime ? w->EditEntry : w->EditTime;
  next->setFocus(Qt::TabFocusReason);
}

// The control that has the window's focus (the window itself is active again only once the
// platform hands it back after a message box).
bool HasFocus(TLinkWindow& w, QWidget* control) {
  QWidget* focus = w->focusWidget();
  // A control that hands its focus on to another widget counts as focused when that widget has it.
  return focus && (focus == control || focus == control->focusProxy());
}

// The state that every way of stopping must leave: the session idle, the timers waiting to be
// started again and the panel unlocked. A failed check here ends only this helper, though the
// running test is still marked as failed.
void VerifyAutopollStopped(TLinkWindow& w) {
  QVERIFY(!w->Session.Autopolling());
  QVERIFY(!w->Session.Autopolling());
  QVERIFY(!w->Session.Busy());
  QVERIFY(w->Session.RearmPending());
  // isHidden asks for the label's own state. isVisible would be false anyway once Panel3 is
  // hidden, and would prove nothing.
  QVERIFY(w->LabelAutopoll->isHidden());
  QCOMPARE(w->ButtonAutoPoll->text(), QString("Autopoll"));
  QVERIFY(w->ComboBoxSource->isEnabled() && w->ComboboxNumber->isEnabled() && w->EditTime->isEnabled());
  QVERIFY(w->ButtonPollOnce->isEnabled());
}

}  // namespace

// Each test builds its own TLinkWindow, so no choice, beep count, box or recorded call passes from
// one test to the next.
class TestPollPanel : public QObject {
  Q_OBJECT

 private slots:
  void openingBeforeAnySourceBeepsOnceAndOffersNoNumbers() {
    TLinkWindow w;
    w->SpeedButtonPoll->click();
    QVERIFY(!w->Panel3->isHidden());
    QVERIFY(w->SpeedButtonPoll->isChecked());
    QCOMPARE(w.Beeps, 1);
    QCOMPARE(w->ComboboxNumber->count(), 0);
    QCOMPARE(w->EditTime->text(), QString("10"));
    QCOMPARE(w->EditEntry->text(), QString("0"));
    QCOMPARE(w->Session.PollInterval(), 10);
    QCOMPARE(w->Session.PollInterval(), 10);
  }

  void eachSourceOffersItsNumbers_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("numbers");
    QStringList variables;
    for (int i = 0; i <= 31; ++i) variables << QString::number(i);
    QTest::newRow("variables") << "0-Variable" << variables;
    QTest::newRow("timers") << "1-Timer" << QStringList{"timer_1", "timer_2", "timer_3", "timer_4"};
    // Source texts are matched without regard to case.
    QTest::newRow("typed in other case") << "1-TIMER" << QStringList{"timer_1", "timer_2", "timer_3", "timer_4"};
    QTest::newRow("motors") << "3-Motor status" << QStringList{"Motor_a", "Motor_b", "Motor_c"};
    QTest::newRow("program number") << "8-Program number" << QStringList{"0"};
    QTest::newRow("sensor raw") << "12-Sensor Raw" << QStringList{"sensor_1", "sensor_2", "sensor_3"};
    // A source can be known and still have no numbers, which leaves the list empty.
    QTest::newRow("NOP") << "2-NOP" << QStringList{};
  }
  void eachSourceOffersItsNumbers() {
    QFETCH(QString, source);
    QFETCH(QStringList, numbers);
    TLinkWindow w;
    w->SpeedButtonPoll->click();
    // Opening the panel with no source chosen beeps once, so the count starts again from here.
    w.Beeps = 0;
    w->ComboBoxSource->setEditText(source);
    QCOMPARE(Items(w->ComboboxNumber), numbers);
    // A pick list that is filled from empty normally takes its first row as the current one, so
    // the empty text has to be seen to.
    QCOMPARE(w->ComboboxNumber->currentText(), QString());
    QCOMPARE(w.Beeps, 0);  // filling the number list is not a choice
  }

  void choosingTimer3PollsSource1Number2() {
    TLinkWindow w([](TScriptedSpirit& s) { s.SetValue("Poll", -12); });
    // The numbers are positions counted from 0, so timer_3 is 2 and the brick is asked for
    // Poll(1,2).
    Choose(w, "1-Timer", "timer_3");
    // The box is cleared by hand, so that finding it checked afterwards proves that the poll's
    // answer set it.
    w->CheckBox3->setChecked(false);
    w->ButtonPollOnce->click();
    // The whole list is compared: a single poll is sent without a link test before it.
    QCOMPARE(w.Spirit->Calls, QStringList{"Poll(1,2)"});
    QCOMPARE(w->EditResult->text(), QString("-12"));
    QVERIFY(w->CheckBox3->isChecked());
    QVERIFY(!w->Session.Busy());
    // The watchdog is stopped for the poll and does not run again at once; the restart is only
    // pending.
    QVERIFY(!w->Session.WatchdogRunning());
    QVERIFY(w->Session.RearmPending());
    QVERIFY(w.Boxes.isEmpty());
  }

  void aWrongChoiceBeepsAndAChangedSourceEmptiesTheNumbers() {
    TLinkWindow w;
    Choose(w, "1-Timer", "timer_3");
    w.Beeps = 0;
    w->ComboboxNumber->setEditText("timer_9");
    QCOMPARE(w.Beeps, 1);
    QCOMPARE(w->Session.ChosenPollNumber(), 2);  // keeps the last valid choice
    w->ComboBoxSource->setEditText("3-Motor status");
    QCOMPARE(w->ComboboxNumber->currentText(), QString());
    QCOMPARE(w->Session.ChosenPollSource(), 3);
    // This is the start of a valid source but not a whole one, so it is refused: the number list
    // is emptied while the session keeps source 3.
    w->ComboBoxSource->setEditText("3-Motor");
    // One beep came from timer_9 and one from this text, so the valid change to motor status in
    // between made none.
    QCOMPARE(w.Beeps, 2);
    QCOMPARE(w->ComboboxNumber->count(), 0);
    QCOMPARE(w->Session.ChosenPollSource(), 3);
  }

  void pollOnceWarnsWithoutAChoiceAndStillClosesProperly_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no source") << "" << "" << "warning: Source not selected";
    QTest::newRow("unknown source") << "17-Nothing" << "" << "warning: Source not selected";
    // NOP is a valid source, so the warning is about the number, which can never be chosen for it.
    QTest::newRow("NOP source") << "4-NOP" << "" << "warning: Number not specified";
    QTest::newRow("no number") << "0-Variable" << "" << "warning: Number not specified";
  }
  void pollOnceWarnsWithoutAChoiceAndStillClosesProperly() {
    QFETCH(QString, source);
    QFETCH(QString, number);
    QFETCH(QString, warning);
    TLinkWindow w;
    Choose(w, source, number);
    // An old result is put in so that the test can see it cleared even though no poll takes place.
    w->EditResult->setText("99");
    w->ButtonPollOnce->click();
    QCOMPARE(w.Boxes, QStringList{warning});
    QVERIFY(w.Spirit->Calls.isEmpty());
    QCOMPARE(w->EditResult->text(), QString());
    // The focus goes to the list in which the choice is missing.
    QVERIFY(HasFocus(w, warning.contains("Source") ? w->ComboBoxSource : w->ComboboxNumber));
    QVERIFY(!w->Session.Busy());
    QVERIFY(w->Session.RearmPending());
    QVERIFY(!IsBusyCursor(w->cursor()));
  }

  void aPollErrorSaysCommunicationProblem() {
    TLinkWindow w([](TScriptedSpirit& s) { s.RaiseOn("Poll", "Tower not responding"); });
    Choose(w, "0-Variable", "7");
    w->ButtonPollOnce->click();
    QCOMPARE(w.Boxes, QStringList{"warning: Communication problem"});
    QVERIFY(!w->CheckBox3->isChecked());
    QVERIFY(!w->Session.Busy());
    QVERIFY(w->Session.RearmPending());
  }

  void theTimeFieldTakesOnlyWholeNumbersFromOne_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("interval");  // 0: refused
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-5" << 0;
    QTest::newRow("not a number") << "fast" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("one") << "1" << 1;
    // A leading $ marks hexadecimal: $20 is 2 * 16 = 32.
    QTest::newRow("hexadecimal") << "$20" << 32;
    QTest::newRow("large") << "3600000" << 3600000;
  }
  void theTimeFieldTakesOnlyWholeNumbersFromOne() {
    QFETCH(QString, text);
    QFETCH(int, interval);
    TLinkWindow w;
    w->SpeedButtonPoll->click();
    // The entry is judged when the focus leaves the field, not while the text is typed.
    Leave(w, w->EditTime, text);
    if (interval == 0) {
      QCOMPARE(w.Boxes, QStringList{"warning: Time entry wrong"});
      // A refused entry leaves the interval at the 10 it had when the panel was opened.
      QCOMPARE(w->Session.PollInterval(), 10);
      QCOMPARE(w->Session.PollInterval(), 10);
      // The warning brings the focus back from EditEntry to the wrong field.
      QVERIFY(HasFocus(w, w->EditTime));
    } else {
      QVERIFY(w.Boxes.isEmpty());
      QCOMPARE(w->Session.PollInterval(), interval);
      QCOMPARE(w->Session.PollInterval(), interval);
    }
  }

  void theEntryFieldWarnsUnlessAnInteger() {
    TLinkWindow w;
    w->SpeedButtonPoll->click();
    Leave(w, w->EditEntry, "-32768");
    QVERIFY(w.Boxes.isEmpty());
    Leave(w, w->EditEntry, "12a");
    QCOMPARE(w.Boxes, QStringList{"warning: Variable entry wrong"});
    QVERIFY(HasFocus(w, w->EditEntry));
  }

  void setVarSendsTheEntryToTheChosenVariable() {
    TLinkWindow w;
    Choose(w, "0-Variable", "5");
    // Only the low 16 bits are sent: 70000 - 65536 = 4464. The entry is accepted without a
    // warning.
    w->EditEntry->setText("70000");
    w->ButtonSetVar->click();
    QCOMPARE(w.Spirit->Calls, QStringList{"SetVar(5,2,4464)"});
    QVERIFY(w.Boxes.isEmpty());
    QVERIFY(!w->Session.Busy());
    QVERIFY(!w->Session.RearmPending());  // setting a variable leaves the timers alone
    QVERIFY(w->Session.WatchdogRunning());
  }

  void setVarRefusals() {
    {
      // Each case has a block of its own, so it starts with a new window and empty records.
      TLinkWindow w;
      Choose(w, "1-Timer", "timer_1");
      w->ButtonSetVar->click();
      QCOMPARE(w.Boxes, QStringList{"warning: No variable selected"});
      QVERIFY(HasFocus(w, w->ComboBoxSource));
      QVERIFY(w.Spirit->Calls.isEmpty());
    }
    {
      TLinkWindow w;
      Choose(w, "0-Variable", "5");
      w->EditEntry->setText("ten");
      w->ButtonSetVar->click();
      QCOMPARE(w.Boxes.size(), 1);
      // A text that is no integer is not met by a warning of the panel; the error reaches the
      // general report.
      QVERIFY(w.Boxes[0].startsWith("report: ") && w.Boxes[0].contains("'ten' is not a valid integer value"));
      QVERIFY(w.Spirit->Calls.isEmpty());
    }
    // The two ways to fail, an exception and a false result, must look the same to the user.
    for (bool raises : {false, true}) {
      // Refused or failed on the line: exactly the warning, never the general error report.
      TLinkWindow w([raises](TScriptedSpirit& s) {
        if (raises)
          s.RaiseOn("SetVar", "Not sent: an earlier request got no answer");
        else
          s.SetResult("SetVar", false);
      });
      Choose(w, "0-Variable", "5");
      w->ButtonSetVar->click();
      QCOMPARE(w.Boxes, QStringList{"warning: Transmission did not work - Check the communication"});
    }
  }

  void autopollLocksThePanelAndPollsOnEveryTick() {
    TLinkWindow w([](TScriptedSpirit& s) { s.SetValue("Poll", 42); });
    Choose(w, "9-Sensor Value", "sensor_2");
    w->ButtonAutoPoll->click();
    QVERIFY(w->Session.Autopolling());
    QVERIFY(w->Session.Busy());
    QVERIFY(w->Session.Autopolling());
    QVERIFY(!w->Session.WatchdogRunning());
    QVERIFY(!w->LabelAutopoll->isHidden());
    QCOMPARE(w->ButtonAutoPoll->text(), QString("Stop autopoll"));
    QVERIFY(!w->ComboBoxSource->isEnabled() && !w->ComboboxNumber->isEnabled() && !w->EditTime->isEnabled());
    QVERIFY(!w->ButtonPollOnce->isEnabled());
    // Starting the autopoll may already have called the brick, so the record is emptied. No events
    // run before the next comparison, so the real timer cannot add a poll to the two made here.
    w.Spirit->Calls.clear();
    w->Session.Timer3Timer();
    w->Session.Timer3Timer();
    // sensor_2 is the second sensor, so its number is 1.
    QCOMPARE(w.Spirit->Calls, QStringList({"Poll(9,1)", "Poll(9,1)"}));
    QCOMPARE(w->EditResult->text(), QString("42"));
    // The real timer polls too (every 10 ms).
    QTRY_VERIFY_WITH_TIMEOUT(w.Spirit->CountOf("Poll") >= 4, 3000);
    // The same button, now named Stop autopoll, ends it.
    w->ButtonAutoPoll->click();
    VerifyAutopollStopped(w);
  }

  void aTickDueWhileAPollRunsIsDropped() {
    TLinkWindow w;
    Choose(w, "0-Variable", "1");
    w->ButtonAutoPoll->click();
    w->Session.SetPollInterval(3600000);  // ticks come from here only
    // The scripted brick runs this while it is answering the poll, so the second tick arrives
    // inside the first.
    w.Spirit->When("Poll", [&] { w->Session.Timer3Timer(); }, 1);
    w->Session.Timer3Timer();
    // Had the inner tick not been dropped, two polls would be counted here.
    QCOMPARE(w.Spirit->CountOf("Poll"), 1);
    w->Session.Timer3Timer();
    // Once the first poll is over, ticks work again; the dropped one is not made up for.
    QCOMPARE(w.Spirit->CountOf("Poll"), 2);
  }

  void autopollStopsByHideByInitializationTestAndByAPollError() {
    {
      TLinkWindow w;
      Choose(w, "0-Variable", "1");
      w->ButtonAutoPoll->click();
      // Button2 hides the panel, which also releases the toggle button and ends the autopoll.
      w->Button2->click();
      QVERIFY(w->Panel3->isHidden());
      QVERIFY(!w->SpeedButtonPoll->isChecked());
      VerifyAutopollStopped(w);
    }
    {
      TLinkWindow w;
      Choose(w, "0-Variable", "1");
      w->ButtonAutoPoll->click();
      w->SpeedButtonInit->click();
      VerifyAutopollStopped(w);
      QVERIFY(w->Panel3->isHidden());
    }
    {
      TLinkWindow w;
      Choose(w, "0-Variable", "1");
      w->ButtonAutoPoll->click();
      // The error is scripted only after the autopoll has started, so it is a tick that meets it.
      w.Spirit->RaiseOn("Poll", "Tower not responding");
      w->Session.Timer3Timer();
      QCOMPARE(w.Boxes, QStringList{"warning: Communication problem"});
      QVERIFY(!w->CheckBox3->isChecked());
      VerifyAutopollStopped(w);
    }
  }

  void autopollRefusedByTheLinkTestChangesNothing() {
    TLinkWindow w([](TScriptedSpirit& s) { s.RcxOff(); });
    Choose(w, "0-Variable", "1");
    w->ButtonAutoPoll->click();
    QCOMPARE(w.Boxes, QStringList{"error: communication problem"});
    QVERIFY(!w->Session.Autopolling());
    QVERIFY(!w->Session.Busy());
    QVERIFY(!w->Session.Autopolling());
    // A refused start leaves the watchdog running, unlike a successful one, which stops it.
    QVERIFY(w->Session.WatchdogRunning());
    QVERIFY(w->ComboBoxSource->isEnabled());
  }

  // While an autopoll runs the lists are locked on its choice: reopening the panel keeps them,
  // and SetVar (the one button still enabled) works with that choice.
  void duringAnAutopollTheLockedChoiceStands() {
    TLinkWindow w;
    Choose(w, "0-Variable", "3");
    w->ButtonAutoPoll->click();
    w->SpeedButtonPoll->click();
    QCOMPARE(w->ComboboxNumber->currentText(), QString("3"));
    w->EditEntry->setText("-1");
    w->ButtonSetVar->click();
    QVERIFY(w.Boxes.isEmpty());
    // Polls may be recorded as well, so only the SetVar calls are compared. The entry -1 fits into
    // 16 bits and is sent unchanged.
    QCOMPARE(w.Spirit->CallsTo({"SetVar"}), QStringList{"SetVar(3,2,-1)"});
    QVERIFY(w->Session.Autopolling());
  }
};

QTEST_MAIN(TestPollPanel)
#include "tst_poll_panel.moc"
