// RCX Code whose jumps sit on either side of their near form's reach, checked, sent through the
// tower driver to the simulated brick and run there: the stored task holds the form expected, and
// the task takes the same way with the near form as with the far one. Blocks behind constant
// conditions and empty Whiles run there as written, in the fewest bytes.
#include <QTest>
#include <memory>

#include "checker/check.h"
#include "link/send_program.h"
#include "tests/support/driver_on_brick.h"

namespace {

constexpr uint8_t kTestNear = 0x85, kTestFar = 0x95, kBranchNear = 0x27, kBranchFar = 0x72;
constexpr uint8_t kDecrementNear = 0x37, kDecrementFar = 0x92;
constexpr int16_t CON = 2;

// Statements whose byte code is `bytes` long (at least 5, or 8 when even): SumVar(variable, CON, 1)
// once, then SetWatch (3 bytes) to make the length even, then Off (2 bytes) for the rest.
TLines Part(int bytes, int variable) {
  TLines lines{"SumVar(" + std::to_string(variable) + ",CON,1)"};
  int rest = bytes - 5;
  if (rest % 2 != 0) {
    lines.push_back("SetWatch(1,2)");
    rest -= 3;
  }
  for (; rest > 0; rest -= 2) lines.push_back("Off(Motor_a)");
  return lines;
}

TLines Task(std::initializer_list<TLines> parts) {
  TLines lines{"BeginOfTask(0)"};
  for (const TLines& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  lines.push_back("Endoftask()");
  return lines;
}

// If(v1 > 0) then-part (variable 2) Else else-part (variable 3) Endif: the test at 0 jumps over
// the then-part and the Else's branch, which jumps over the else-part.
TLines IfElse(int thenBytes, int elseBytes) {
  return Task({{"If(VAR,1,GT,CON,0)"}, Part(thenBytes, 2), {"Else()"}, Part(elseBytes, 3), {"Endif()"}});
}

// While(v1 > 0) counts v1 down and variable 2 up; the branch back follows a body of `bytes`.
TLines While(int bytes) {
  return Task({{"While(VAR,1,GT,CON,0)", "SubVar(1,CON,1)"}, Part(bytes - 5, 2), {"Endwhile()"}});
}

// Loop(CON, 2) around a body of `bytes`; its decrement at 3 jumps past the loop.
TLines Loop(int bytes) { return Task({{"Loop(CON,2)"}, Part(bytes, 2), {"Endloop()"}}); }

}  // namespace

Q_DECLARE_METATYPE(TLines)

class TstBranchForms : public QObject, public TDriverOnBrick {
  Q_OBJECT

 private:
  template <class F>
  auto OnRcx(F&& fn) {
    return Brick->WithBrick([&](TSimBrick& b) { return fn(b.Rcx); });
  }

  // The program checked as the window checks it and downloaded record by record.
  void SendChecked(const TLines& program) {
    TCheckerSession session;
    const TCheckOutcome outcome = RunCheck(session, program, {});
    QVERIFY2(outcome.Checked, outcome.Message.c_str());
    for (int i = 0; i < session.Program.CommandCount; ++i) SendRecord(*Spirit, session.Program.CommandList[i]);
    QCOMPARE(Spirit->PortDiagnostic(), QString());
  }
  // Task 0 started with every variable cleared but variable 1.
  void StartWithVar1(int var1) {
    OnRcx([&](TSimRcx& rcx) {
      rcx.Variables = {};
      rcx.Variables[1] = int16_t(var1);
      return 0;
    });
    QVERIFY(Spirit->StartTask(0));
  }

 private slots:
  void init() { StartDriver(); }
  void cleanup() { StopDriver(); }

  void runsAlikeOnBothSidesOfTheReach_data() {
    QTest::addColumn<TLines>("program");
    QTest::addColumn<int>("address");  // of the jump whose form is looked at
    QTest::addColumn<int>("opcode");
    QTest::addColumn<int>("var1");     // before the run
    QTest::addColumn<int>("var2");     // after it
    QTest::addColumn<int>("var3");
    // test offset = then-part + 2-byte branch + 1
    QTest::newRow("test near at 254, then") << IfElse(251, 5) << 0 << int(kTestNear) << 1 << 1 << 0;
    QTest::newRow("test near at 254, else") << IfElse(251, 5) << 0 << int(kTestNear) << 0 << 0 << 1;
    QTest::newRow("test far past 254, then") << IfElse(252, 5) << 0 << int(kTestFar) << 1 << 1 << 0;
    QTest::newRow("test far past 254, else") << IfElse(252, 5) << 0 << int(kTestFar) << 0 << 0 << 1;
    // the Else's branch at 12: offset = else-part + 1
    QTest::newRow("branch near at 126, then") << IfElse(5, 125) << 12 << int(kBranchNear) << 1 << 1 << 0;
    QTest::newRow("branch near at 126, else") << IfElse(5, 125) << 12 << int(kBranchNear) << 0 << 0 << 1;
    QTest::newRow("branch far past 126, then") << IfElse(5, 126) << 12 << int(kBranchFar) << 1 << 1 << 0;
    QTest::newRow("branch far past 126, else") << IfElse(5, 126) << 12 << int(kBranchFar) << 0 << 0 << 1;
    // the branch back at 7 + body: offset = -(body + 8)
    QTest::newRow("branch back near at -127") << While(119) << 126 << int(kBranchNear) << 3 << 3 << 0;
    QTest::newRow("branch back far past -127") << While(120) << 127 << int(kBranchFar) << 3 << 3 << 0;
    // decrement offset = body + 4 (the branch back being far)
    QTest::newRow("decrement near at 254") << Loop(250) << 3 << int(kDecrementNear) << 0 << 2 << 0;
    QTest::newRow("decrement far past 254") << Loop(251) << 3 << int(kDecrementFar) << 0 << 2 << 0;
  }

  void runsAlikeOnBothSidesOfTheReach() {
    QFETCH(TLines, program);
    QFETCH(int, address);
    QFETCH(int, opcode);
    QFETCH(int, var1);
    QFETCH(int, var2);
    QFETCH(int, var3);
    SendChecked(program);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(OnRcx([&](TSimRcx& rcx) { return int(rcx.Task(0, 0).value_or(TBytes(address + 1)).at(address)); }),
             opcode);
    StartWithVar1(var1);
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY_WITH_TIMEOUT(OnRcx([](TSimRcx& rcx) { return !rcx.AnyTaskRunning(); }), 5000);
    QCOMPARE(OnRcx([](TSimRcx& rcx) { return int(rcx.Variables[2]); }), var2);
    QCOMPARE(OnRcx([](TSimRcx& rcx) { return int(rcx.Variables[3]); }), var3);
  }

  // Two constants compared leave only the part that can run; an empty While is one test that
  // jumps back to itself. Each runs on the brick as written: a While whose condition holds at
  // the start keeps the task going until the host changes variable 1.
  void constantAndEmptyBlocksRunAsWritten_data() {
    QTest::addColumn<TLines>("program");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("var1");  // before the run; the host sets it to 0 once the task runs
    QTest::addColumn<int>("var2");  // after it
    QTest::addColumn<int>("var3");
    const TLines ifElse = {"SetVar(2,CON,5)", "Else()", "SetVar(3,CON,6)", "Endif()"};
    TLines never{"If(CON,1,EQ,CON,2)"}, always{"If(CON,2,EQ,CON,2)"};
    never.insert(never.end(), ifElse.begin(), ifElse.end());
    always.insert(always.end(), ifElse.begin(), ifElse.end());
    QTest::newRow("if never holds") << Task({never}) << 5 << 0 << 0 << 6;
    QTest::newRow("if always holds") << Task({always}) << 5 << 0 << 5 << 0;
    QTest::newRow("while never holds")
        << Task({{"While(CON,1,GT,CON,2)", "SetVar(2,CON,5)", "Endwhile()", "SetVar(3,CON,6)"}}) << 5 << 0 << 0 << 6;
    for (int var1 : {0, 1}) {
      QTest::addRow("empty while greater, v1 %d", var1)
          << Task({{"While(VAR,1,GT,CON,0)", "Endwhile()", "SetVar(3,CON,6)"}}) << 13 << var1 << 0 << 6;
      QTest::addRow("empty while not equal, v1 %d", var1)
          << Task({{"While(VAR,1,NE,VAR,2)", "Endwhile()", "SetVar(3,CON,6)"}}) << 13 << var1 << 0 << 6;
    }
  }

  void constantAndEmptyBlocksRunAsWritten() {
    QFETCH(TLines, program);
    QFETCH(int, bytes);
    QFETCH(int, var1);
    QFETCH(int, var2);
    QFETCH(int, var3);
    SendChecked(program);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(OnRcx([](TSimRcx& rcx) { return int(rcx.Task(0, 0).value_or(TBytes{}).size()); }), bytes);
    StartWithVar1(var1);
    if (QTest::currentTestFailed()) return;
    if (var1 != 0) {
      QVERIFY(OnRcx([](TSimRcx& rcx) { return rcx.AnyTaskRunning(); }));
      QCOMPARE(OnRcx([](TSimRcx& rcx) { return int(rcx.Variables[3]); }), 0);
      QVERIFY(Spirit->SetVar(1, CON, 0));
    }
    QTRY_VERIFY_WITH_TIMEOUT(OnRcx([](TSimRcx& rcx) { return !rcx.AnyTaskRunning(); }), 5000);
    QCOMPARE(OnRcx([](TSimRcx& rcx) { return int(rcx.Variables[2]); }), var2);
    QCOMPARE(OnRcx([](TSimRcx& rcx) { return int(rcx.Variables[3]); }), var3);
  }
};

QTEST_MAIN(TstBranchForms)
#include "tst_branch_forms.moc"
