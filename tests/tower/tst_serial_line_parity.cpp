// The tower's serial line on a pseudo-terminal that a host killed before it could restore it left
// with the parity-odd bit and no parity: a pseudo-terminal carries no parity, and the line takes
// it as it is instead of refusing it as an invalid argument.
#include <QTest>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "tower/serial_line.h"

class TstSerialLineParity : public QObject {
  Q_OBJECT

 private slots:
  void opensAPseudoTerminalLeftWithOddParity_data() {
    QTest::addColumn<bool>("leftOdd");
    QTest::newRow("as made") << false;
    QTest::newRow("left with odd parity") << true;
  }
  void opensAPseudoTerminalLeftWithOddParity() {
    QFETCH(bool, leftOdd);
    int master = -1, slave = -1;
    char name[128] = {};
    QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios settings{};
    QCOMPARE(::tcgetattr(slave, &settings), 0);
    if (leftOdd) settings.c_cflag = (settings.c_cflag | PARODD) & ~tcflag_t(PARENB);
    QCOMPARE(::tcsetattr(slave, TCSANOW, &settings), 0);
    TSerialLine line;
    QVERIFY2(line.Open(name), qPrintable(line.Diagnostic()));
    line.Close();
    ::close(slave);
    ::close(master);
  }
};

QTEST_GUILESS_MAIN(TstSerialLineParity)
#include "tst_serial_line_parity.moc"
