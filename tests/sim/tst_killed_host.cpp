// A host killed in the middle of a call must never break the simulated brick: kelvaro-cli killed
// with SIGKILL while it sends a program to kelvaro-rcxsim or kelvaro-brick (the line then still
// set as it asked, odd parity included), and the next kelvaro-cli gets through at once.
#include <QTest>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/program_process.h"
#include "tests/support/served_brick.h"

namespace {

constexpr const char* kTransferBlock = "\n45 ";  // a download block heard: the send is under way

// Whether the terminal keeps the odd-parity bit a host asked for (a pseudo-terminal drops the
// enable bit itself).
bool KeepsOddParity(const QString& device) {
  const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios settings{};
  const bool odd = fd >= 0 && ::tcgetattr(fd, &settings) == 0 && (settings.c_cflag & PARODD);
  if (fd >= 0) ::close(fd);
  return odd;
}

}  // namespace

class TstKilledHost : public QObject {
  Q_OBJECT

  QTemporaryDir Folder;

 private slots:
  void theNextHostGetsThroughAtOnce_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("kelvaro-rcxsim") << QString(KELVARO_RCXSIM);
    QTest::newRow("kelvaro-brick") << QString(KELVARO_BRICK);
  }
  void theNextHostGetsThroughAtOnce() {
    QFETCH(QString, program);
    TServedBrick brick(program, Folder, "tower", {"--pacing", "--verbose"});
    QVERIFY(brick.Ready());
    QProcess sending;
    sending.setProcessEnvironment(ProgramEnvironment(Folder));
    sending.start(KELVARO_CLI,
                  {"--tower", brick.LinkPath, "send", QStringLiteral(KELVARO_EXAMPLES "/line_follower.klx")});
    QTRY_VERIFY_WITH_TIMEOUT(("\n" + brick.Heard()).contains(kTransferBlock), 20000);
    sending.kill();
    QVERIFY(sending.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!KeepsOddParity(brick.LinkPath), 3000);  // the brick mended its line
    const TRun next = RunCli(Folder, {"--tower", brick.LinkPath, "alive"});
    QVERIFY2(next.Exit == 0, qPrintable(next.Out + next.Err + brick.Heard()));
    QVERIFY(brick.Stop());
  }
};

QTEST_GUILESS_MAIN(TstKilledHost)
#include "tst_killed_host.moc"
