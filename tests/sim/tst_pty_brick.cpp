// The simulated brick on a pseudo-terminal, reached the way the program reaches a tower:
// QSerialPort at 2400 8O1 with synchronous reads on this thread while the brick answers from its own.

#include <QElapsedTimer>
#include <QSerialPort>
#include <QtTest>

#include "sim/pty_brick.h"
#include "tower/rcx_frame.h"

namespace {

// The byte count is passed along because a packet holds zero bytes, such as the third one of its
// header, where a plain C string would end. QByteArray copies the data, so it outlives the local
// vector.
QByteArray Packet(const TBytes& body) {
  const TBytes bytes = RcxFrame::EncodePacket(body);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Reads until count bytes have come or the time is up.
QByteArray ReadFor(QSerialPort& port, int count, int ms) {
  // The result can be shorter than count when the time runs out, and longer when readAll finds
  // more bytes waiting.
  QByteArray got;
  QElapsedTimer clock;
  clock.start();
  while (got.size() < count && clock.elapsed() < ms) {
    // The clock may pass ms between the loop's test and this subtraction. At least 1 is waited,
    // since waitForReadyRead takes -1 as no time limit at all.
    if (port.bytesAvailable() > 0 || port.waitForReadyRead(static_cast<int>(qMax<qint64>(1, ms - clock.elapsed()))))
      got += port.readAll();
  }
  port.clearError();
  return got;
}

}  // namespace

class TstPtyBrick : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void opensLikeATower();
  void aliveRoundTrip();
  void setVariableReachesTheBrick();
  void downloadedTaskRuns();
  void silentWithoutTower();
  void pacingHoldsBytesForTheirWireTime();
  void pacingKeepsTheWireAt2400BaudAtAnySpeed();
  void aClosedPortKeepsTheLastOpcode();
  void stopsCleanly();

 private:
  bool Open(TPtyBrick& brick);
  QByteArray Ask(const TBytes& body, int expect, int ms = 1000);

  // Declared before Port, so that the port is also destroyed first when the members go.
  std::unique_ptr<TPtyBrick> Brick;
  std::unique_ptr<QSerialPort> Port;
};

// Qt Test runs this before each test function, so no variables, faults or last request carry over.
// The brick is left unstarted because each test chooses its own pacing.
void TstPtyBrick::init() {
  Brick = std::make_unique<TPtyBrick>();
  Port = std::make_unique<QSerialPort>();
}

void TstPtyBrick::cleanup() {
  Port.reset();
  Brick.reset();
}

bool TstPtyBrick::Open(TPtyBrick& brick) {
  Port->setPortName(QString::fromStdString(brick.SlavePath()));
  return Port->open(QIODevice::ReadWrite) && Port->setBaudRate(2400) && Port->setDataBits(QSerialPort::Data8) &&
         Port->setParity(QSerialPort::OddParity) && Port->setStopBits(QSerialPort::OneStop) &&
         Port->setFlowControl(QSerialPort::NoFlowControl);
}

// The line echoes what is sent, so expect counts the request's own packet plus the reply's. A body
// of n bytes makes a packet of 5 + 2n: a one-byte request with a one-byte reply gives 7 + 7 = 14.
QByteArray TstPtyBrick::Ask(const TBytes& body, int expect, int ms) {
  Port->write(Packet(body));
  Port->waitForBytesWritten(ms);
  return ReadFor(*Port, expect, ms);
}

void TstPtyBrick::opensLikeATower() {
  QVERIFY2(Brick->Start(), Brick->ErrorText().c_str());
  QVERIFY(QString::fromStdString(Brick->SlavePath()).startsWith("/dev/pts/"));
  QVERIFY(Open(*Brick));
  QCOMPARE(Port->baudRate(), 2400);
  QCOMPARE(Port->parity(), QSerialPort::OddParity);
}

void TstPtyBrick::aliveRoundTrip() {
  QVERIFY(Brick->Start());
  QVERIFY(Open(*Brick));
  QCOMPARE(Ask({0x10}, 14).toHex(' '), QByteArray("55 ff 00 10 ef 10 ef 55 ff 00 ef 10 ef 10"));
  // The last 32 characters are the 11 bytes of the reply, 11 pairs of digits and 10 spaces; the 7
  // echoed bytes before them are cut off.
  QCOMPARE(Ask({0x30}, 18).toHex(' ').right(32), QByteArray("55 ff 00 cf 30 54 ab 24 db 47 b8"));
}

void TstPtyBrick::setVariableReachesTheBrick() {
  QVERIFY(Brick->Start());
  QVERIFY(Open(*Brick));
  const int exchange = int(RcxFrame::PacketSize(5) + RcxFrame::PacketSize(1));
  // The value travels low byte first: 0x2C + 0x01 * 256 = 300.
  QCOMPARE(Ask({0x14, 0x07, 0x02, 0x2C, 0x01}, exchange).size(), exchange);
  QCOMPARE(Brick->WithBrick([](TSimBrick& b) { return b.Rcx.Variables[7]; }), int16_t{300});
  Brick->WithBrick([](TSimBrick& b) { b.Rcx.Variables[8] = -5; });
  // -5 is 0xFFFB in 16 bits, so it comes back as FB, FF.
  QVERIFY(Ask({0x12, 0x00, 0x08}, 11 + 11).endsWith(Packet({0xED, 0xFB, 0xFF})));
}

void TstPtyBrick::downloadedTaskRuns() {
  QVERIFY(Brick->Start());
  QVERIFY(Open(*Brick));
  const TBytes code = {0x21, 0x81, 0x43, 0x02, 0x05, 0x00, 0x21, 0x41};  // On(A), Wait(CON 5), Off(A)
  // The length, 8, goes low byte first ahead of the code, and the checksum at the end covers the
  // code alone, not the five bytes before it.
  const TBytes block = {0x45, 0x00, 0x00, 0x08, 0x00, 0x21, 0x81, 0x43, 0x02, 0x05, 0x00, 0x21, 0x41,
                       RcxFrame::Checksum(code)};
  QVERIFY(Ask({0x25, 0x00, 0x00, 0x00, uint8_t(code.size()), 0x00}, 17 + 9).endsWith(Packet({0xDA, 0x00})));
  QVERIFY(Ask(block, int(RcxFrame::PacketSize(block.size())) + 9).endsWith(Packet({0xBA, 0x00})));
  QVERIFY(Ask({0x71, 0x00}, 9 + 7).endsWith(Packet({0x8E})));
  // The task runs on the brick's own time, so its end is awaited before the motor's count is read.
  QTRY_COMPARE_WITH_TIMEOUT(Brick->WithBrick([](TSimBrick& b) { return b.Rcx.AnyTaskRunning(); }), false, 2000);
  QCOMPARE(Brick->WithBrick([](TSimBrick& b) { return b.Rcx.TimesTurnedOn(0); }), 1);
}

void TstPtyBrick::silentWithoutTower() {
  QVERIFY(Brick->Start());
  QVERIFY(Open(*Brick));
  Brick->WithBrick([](TSimBrick& b) { b.Faults.NoTower = true; });
  // A single expected byte is enough: even an echo would make this fail.
  QVERIFY(Ask({0x10}, 1, 200).isEmpty());
  Brick->WithBrick([](TSimBrick& b) { b.Faults.NoTower = false; });
  QCOMPARE(Ask({0x18}, 14).size(), 14);
}

void TstPtyBrick::pacingHoldsBytesForTheirWireTime() {
  QVERIFY(Brick->Start(true));
  QVERIFY(Open(*Brick));
  QElapsedTimer clock;
  clock.start();
  QCOMPARE(Ask({0x10}, 14, 2000).size(), 14);
  // Each byte takes 11 bits (start, 8 data, parity, stop), so 14 * 11 / 2400 s is about 64 ms; the
  // bound sits a little lower.
  QVERIFY2(clock.elapsed() >= 60, "14 bytes at 2400 baud take 64 ms");
  QCOMPARE(Brick->WithBrick([](TSimBrick& b) { return b.WireTime(); }), TSimBrick::kByteTime * 14);
}

// A poll at ten times the brick's speed: 11 bytes out and echoed, 11 back, each 4.58 ms of the
// wall's time; the brick's own clock meanwhile runs ten times as far.
void TstPtyBrick::pacingKeepsTheWireAt2400BaudAtAnySpeed() {
  QVERIFY(Brick->Start(true));
  Brick->SetSpeed(10);
  QVERIFY(Open(*Brick));
  Brick->WithBrick([](TSimBrick& b) { b.Rcx.Variables[3] = 1234; });
  // Read before the wall clock starts, and again after it is read, so the brick's span encloses
  // the measured one.
  const TSimTime before = Brick->WithBrickNow([](TSimBrick& b) { return b.Now(); });
  QElapsedTimer clock;
  clock.start();
  const QByteArray heard = Ask({0x12, 0x00, 0x03}, 22, 2000);
  const qint64 took = clock.elapsed();
  // 1234 is 0x04D2, low byte first.
  QVERIFY(heard.endsWith(Packet({0xED, 0xD2, 0x04})));
  QVERIFY2(took >= 95, qPrintable(QString("22 bytes at 2400 baud take 101 ms, not %1 ms").arg(took)));
  const TSimTime after = Brick->WithBrickNow([](TSimBrick& b) { return b.Now(); });
  // Ten times the 95 ms required above.
  QVERIFY(after - before >= std::chrono::milliseconds(950));
}

// The brick cannot see the port close: the next host's identical request is answered again and
// not carried out twice.
void TstPtyBrick::aClosedPortKeepsTheLastOpcode() {
  QVERIFY(Brick->Start());
  QVERIFY(Open(*Brick));
  const TBytes add = {0x24, 0x00, 0x02, 0x05, 0x00};
  QVERIFY(Ask(add, 9 + 15).endsWith(Packet({0xDB})));
  QCOMPARE(Brick->WithBrick([](TSimBrick& b) { return b.Rcx.Variables[0]; }), int16_t(5));
  // The host closes the port, the next one opens it once the brick has mended the line behind it.
  const auto reopen = [this] {
    // The assignment destroys the old port, which closes it, before Open tries the new one. Every
    // retry starts from a fresh port.
    Port = std::make_unique<QSerialPort>();
    return Open(*Brick);
  };
  QTRY_VERIFY_WITH_TIMEOUT(reopen(), 2000);
  QVERIFY(Ask(add, 9 + 15).endsWith(Packet({0xDB})));
  // The second request was counted as a repeat; had it been carried out, the variable would now
  // hold 10.
  QCOMPARE(Brick->WithBrick([](TSimBrick& b) { return b.Repeats; }), 1);
  QCOMPARE(Brick->WithBrick([](TSimBrick& b) { return b.Rcx.Variables[0]; }), int16_t(5));
}

void TstPtyBrick::stopsCleanly() {
  QVERIFY(Brick->Start());
  QVERIFY(Open(*Brick));
  Brick->Stop();
  QVERIFY(!Brick->Running());
  // The host's port is still open here, so the silence comes from the stopped brick.
  Port->write(Packet({0x10}));
  QVERIFY(ReadFor(*Port, 1, 100).isEmpty());
  Port = std::make_unique<QSerialPort>();
  QVERIFY(Brick->Start());  // a second terminal after a stop
  // Open asks for SlavePath again, so it follows the brick to whichever terminal the restart gave
  // it.
  QVERIFY(Open(*Brick));
  QCOMPARE(Ask({0x10}, 14).size(), 14);
}

QTEST_MAIN(TstPtyBrick)
#include "tst_pty_brick.moc"
