// The one firmware flow of the window and kelvaro-cli, without widgets, on a scripted control:
// every refusal in the order the user meets it (a held link before the file is asked for, a
// damaged file before the link is touched, the link test, the firmware kept), and the download
// with the link held until the end is told.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "features/firmware_flow.h"
#include "sim/synthetic_firmware.h"
#include "tests/support/scripted_spirit.h"

namespace {

// A scripted control with firmware of its own and a download that always succeeds.
class TFirmwareSpirit : public TScriptedSpirit {
 public:
  std::optional<TRcxVersions> Has;  // the firmware the RCX reports
  int Downloads = 0;

 protected:
  std::optional<TRcxVersions> Versions() override { return Has ? Has : TRcxVersions{3, 1, 0, 0}; }
  TFirmwareOutcome Firmware(const TFirmwareImage&, const TFirmwareCallbacks&) override {
    ++Downloads;
    Has = TRcxVersions{3, 1, 3, 28};
    return {true, false, QStringLiteral("done"), Has};
  }
};

}  // namespace

class TstFirmwareFlow : public QObject {
  Q_OBJECT

  QTemporaryDir Folder;

  QString WriteFile(const QString& name, const std::string& text) {
    QFile file(Folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(text.data(), qint64(text.size()));
    return file.fileName();
  }

 private slots:
  void everyRefusalComesInTheUsersOrder() {
    const QString good = WriteFile("good.srec", SRecordsOf(SyntheticFirmware(100)));
    const QString cut = WriteFile("cut.srec", "S0030000FC\n");
    const struct {
      const char* name;
      bool held;
      QString file;
      bool rcxOff;
      bool hasFirmware;
      TFirmwareEnd end;
      bool asked;      // the file was asked for
      bool linkTested;
    } cases[] = {
        {"held", true, good, false, false, TFirmwareEnd::Occupied, false, false},
        {"no file", false, "", false, false, TFirmwareEnd::NoFile, true, false},
        {"damaged", false, cut, false, false, TFirmwareEnd::FileRefused, true, false},
        {"silent", false, good, true, false, TFirmwareEnd::NoBrick, true, true},
        {"kept", false, good, false, true, TFirmwareEnd::NotReplaced, true, true},
    };
    for (const auto& c : cases) {
      TFirmwareSpirit spirit;
      if (c.rcxOff) spirit.RcxOff();
      if (c.hasFirmware) spirit.Has = TRcxVersions{3, 1, 3, 9};
      TLinkSession session(spirit);
      if (c.held) QVERIFY(session.HoldLink());
      bool asked = false;
      std::optional<TFirmwareEnd> told;
      TFirmwareFlowHooks hooks;
      hooks.ChooseFile = [&] {
        asked = true;
        return c.file;
      };
      hooks.ReplaceAgreed = [](const TRcxVersions&, const QString&) { return false; };
      hooks.Told = [&](const TFirmwareFlowResult& flow) { told = flow.End; };
      const TFirmwareFlowResult flow = RunFirmwareFlow(session, hooks);
      QVERIFY2(flow.End == c.end && told == c.end, c.name);
      QVERIFY2(asked == c.asked, c.name);
      QVERIFY2((spirit.CountOf("OpenPort") > 0) == c.linkTested, c.name);
      QVERIFY2(spirit.Downloads == 0 && session.Busy() == c.held, c.name);
    }
  }

  void theDownloadHoldsTheLinkUntilItsEndIsTold() {
    TFirmwareSpirit spirit;
    spirit.Has = TRcxVersions{3, 1, 3, 9};
    TLinkSession session(spirit);
    const QString good = WriteFile("good.srec", SRecordsOf(SyntheticFirmware(100)));
    bool heldWhenStarting = false, heldWhenTold = false;
    QString agreedFor;
    TFirmwareFlowHooks hooks;
    hooks.ChooseFile = [&] { return good; };
    hooks.ReplaceAgreed = [&](const TRcxVersions& installed, const QString& path) {
      agreedFor = QString::number(installed.FirmwareMinor) + " " + path;
      return true;
    };
    hooks.Starting = [&] { heldWhenStarting = session.Busy(); };
    hooks.Told = [&](const TFirmwareFlowResult&) { heldWhenTold = session.Busy(); };
    const TFirmwareFlowResult flow = RunFirmwareFlow(session, hooks);
    QCOMPARE(flow.End, TFirmwareEnd::Downloaded);
    QVERIFY(flow.Outcome.Ok);
    QCOMPARE(agreedFor, "9 " + good);
    QVERIFY(heldWhenStarting && heldWhenTold);
    QVERIFY(!session.Busy() && session.RearmPending());
    QCOMPARE(spirit.Downloads, 1);
    QVERIFY(session.FirmwareAdvice().isEmpty());
  }
};

QTEST_GUILESS_MAIN(TstFirmwareFlow)
#include "tst_firmware_flow.moc"
