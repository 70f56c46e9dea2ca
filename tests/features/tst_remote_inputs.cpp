// The remote control's live reading without widgets, on a scripted control: a held link is
// waited out with nothing asked, the three inputs are read in turn, and the first that does not
// answer ends the tick with its reason; a sensor type gives the mode the brick sets with it.
#include <QTest>

#include "features/remote_control.h"
#include "tests/support/scripted_spirit.h"

class TstRemoteInputs : public QObject {
  Q_OBJECT

 private slots:
  void aTickReadsTheInputsUpToTheFirstSilentOne() {
    TScriptedSpirit spirit;
    spirit.SetValue("Poll", 5);
    TLinkSession session(spirit);
    TRemoteControl control(session);
    const TLiveInputs all = control.ReadInputs();
    QVERIFY(!all.Waiting && all.Reason.isEmpty());
    QCOMPARE(all.Readings.size(), 3);
    QCOMPARE(all.Readings[2].Value, int16_t(5));
    QCOMPARE(spirit.CountOf("Poll"), 9);
    spirit.RaiseOn("Poll", "Tower timed out", 4);  // the second input's first poll
    const TLiveInputs cut = control.ReadInputs();
    QCOMPARE(cut.Readings.size(), 1);
    QVERIFY2(cut.Reason.contains("Tower timed out"), qPrintable(cut.Reason));
    QVERIFY(!session.Busy());
    QVERIFY(session.HoldLink());
    const int asked = spirit.CountOf("Poll");
    const TLiveInputs held = control.ReadInputs();
    QVERIFY(held.Waiting && held.Readings.isEmpty());
    QCOMPARE(spirit.CountOf("Poll"), asked);
  }

  void aSensorTypeGivesItsMode() {
    const int modes[] = {0, 1, 5, 4, 7};
    for (int type = 0; type < 5; ++type) QCOMPARE(TRemoteControl::DefaultSensorMode(type), modes[type]);
  }
};

QTEST_GUILESS_MAIN(TstRemoteInputs)
#include "tst_remote_inputs.moc"
