// The brick's memory map as the tower driver reads it: block sizes, the datalog and the free bytes
// agree with what the simulated brick holds, and a reply that is no map is none.

#include <QTest>

#include "link/memory_map.h"
#include "tests/support/driver_on_brick.h"

namespace {

// Downloads a block of bytes into the selected slot: start (25 task / 35 sub), one closing block.
void Store(TSimRcx& rcx, uint8_t start, int number, const TBytes& code) {
  const auto size = static_cast<uint8_t>(code.size());
  rcx.Execute({start, 0, static_cast<uint8_t>(number), 0, size, 0});
  TBytes block{0x45, 0, 0, size, 0};
  uint8_t sum = 0;
  for (uint8_t b : code) {
    block.push_back(b);
    sum = static_cast<uint8_t>(sum + b);
  }
  block.push_back(sum);
  rcx.Execute(block);
}

}  // namespace

class TestMemoryMap : public QObject, TDriverOnBrick {
  Q_OBJECT

 private slots:
  void init() { StartDriver(); }
  void cleanup() { StopDriver(); }

  void SizesAreWhatTheBrickHolds() {
    OnBrick([](TSimBrick& b) {
      TSimRcx& rcx = b.Rcx;
      rcx.FirmwareInstalled = true;
      Store(rcx, 0x25, 0, {0x51, 1, 0x51, 2});          // slot 1, task 0: 4 bytes
      rcx.Execute({0x91, 2});                            // slot 3
      Store(rcx, 0x35, 5, {0x51, 3});                    // its sub 5: 2 bytes and the return the brick adds
      Store(rcx, 0x25, 9, {0x51, 4, 0x51, 5, 0x51, 0});  // its task 9: 6 bytes
      rcx.Execute({0x52, 10, 0});                        // a datalog of 10 entries
    });
    const auto map = Spirit->ReadMemoryMap();
    QVERIFY(map);
    const auto present = map->Present();
    QCOMPARE(int(present.size()), 3);
    QCOMPARE(map->Block(0, true, 0).Size, 4);
    QCOMPARE(map->Block(2, false, 5).Size, 3);
    QCOMPARE(map->Block(2, true, 9).Size, 6);
    QCOMPARE(map->Block(1, true, 0).Size, 0);
    QCOMPARE(map->SlotBytes(2), 9);
    QCOMPARE(map->ProgramBytes(), 13);
    QCOMPARE(map->DatalogBytes(), 3 * 11);
    const auto [limit, used] = OnBrick([](TSimBrick& b) {
      TSimRcx& rcx = b.Rcx; return std::pair(rcx.MemoryLimit, rcx.MemoryUsed()); });
    QCOMPARE(map->FreeBytes(), int(limit - used));
    QCOMPARE(map->TotalBytes(), int(limit));
  }

  void AReplyThatIsNoMapIsNone() {
    QVERIFY(!TBrickMemoryMap::FromReply(TBytes(187, 0)));
    TBytes backwards(188, 0);
    backwards[0] = 0x90;  // sub 0 of slot 1 stored behind everything after it
    QVERIFY(!TBrickMemoryMap::FromReply(backwards));
  }
};

QTEST_GUILESS_MAIN(TestMemoryMap)
#include "tst_memory_map.moc"
