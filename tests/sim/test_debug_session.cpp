// The debugger's hold on the task machine, without a socket: breakpoints stop every turn with
// that turn's variables, a step moves one statement (a Wait counting as one), the machine's
// time stands while stopped, and a debugger that goes lets the brick run on. The protocol's good
// and bad lines are a table.
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/rcx_compiler.h"
#include "sim/debug_session.h"
#include "tower/rcx_frame.h"

using namespace std::chrono_literals;

namespace {

constexpr int CON = 2;

// Task 0: Loop(CON,3) SumVar(0,CON,1) Wait(CON,10) Endloop; then SetVar(1,CON,7).
struct TLoopProgram {
  TCompiledBlock Block;
  TSimRcx Rcx;
  TDebugSession Session;
  std::string Out;

  TLoopProgram() {
    TRcxCompiler c;
    c.Begin(TBlockKind::Task, 0);
    c.Statement(), c.Loop(CON, 3);
    c.Statement(), c.Instruction({0x24, 0, CON, 1, 0});
    c.Statement(), c.Instruction({0x43, CON, 10, 0});
    c.Statement(), c.Endloop();
    c.Statement(), c.Instruction({0x14, 1, CON, 7, 0});
    c.Statement();
    Block = c.Finish();
    const auto len = static_cast<uint8_t>(Block.Code.size());
    Rcx.Execute({0x25, 0, 0, 0, len, 0});
    TBytes transfer(5 + Block.Code.size() + 1, 0);
    transfer[0] = 0x45;
    transfer[3] = len;
    std::copy(Block.Code.begin(), Block.Code.end(), transfer.begin() + 5);
    transfer.back() = RcxFrame::Checksum(Block.Code);
    Rcx.Execute(transfer);
    Session.Attach(Rcx);
  }
  std::string Say(const std::string& line) {
    std::string reply;
    Session.Command(Rcx, line, reply);
    return reply;
  }
  std::string Offset(int statement) const { return std::to_string(Block.Statements[statement].Begin); }
  std::string Range(int statement) const {
    return Offset(statement) + " " + std::to_string(Block.Statements[statement].End);
  }
  size_t Pc() const { return Rcx.Place(0).Pc; }
};

TEST(DebugSession, BreakpointInALoopStopsEveryTurnWithThatTurnsVariables) {
  TLoopProgram p;
  ASSERT_EQ(p.Say("break set task 0 " + p.Offset(1)), "ok break set\n");
  p.Rcx.StartTask(0);
  for (int turn = 0; turn < 3; ++turn) {  // three turns
    p.Rcx.Advance(500ms);
    ASSERT_TRUE(p.Rcx.Halted()) << "turn " << turn;
    EXPECT_EQ(p.Pc(), p.Block.Statements[1].Begin);
    EXPECT_EQ(p.Rcx.Variables[0], turn);
    p.Out.clear();
    p.Session.Report(p.Rcx, p.Out);
    EXPECT_NE(p.Out.find("stopped "), std::string::npos) << p.Out;
    EXPECT_NE(p.Out.find("break 0"), std::string::npos) << p.Out;
    EXPECT_EQ(p.Say("continue"), "ok continue\n");
  }
  p.Rcx.Advance(500ms);
  EXPECT_FALSE(p.Rcx.Halted());
  EXPECT_EQ(p.Rcx.Variables[1], 7);
}

TEST(DebugSession, StepMovesOneStatementAndTheClockStandsWhileStopped) {
  TLoopProgram p;
  p.Rcx.Execute({0xA1, 0});  // clear timer 0
  p.Rcx.StartTask(0);
  p.Say("pause");
  ASSERT_TRUE(p.Rcx.Halted());
  const int16_t timer = p.Rcx.Value(1, 0);
  p.Rcx.Advance(2s);
  EXPECT_EQ(p.Rcx.Value(1, 0), timer);
  EXPECT_EQ(p.Pc(), 0u);
  const struct {
    int Statement;  // stepped
    int Next;       // where the task stands after it
  } steps[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  TSimTime before = p.Rcx.MachineTime();
  for (const auto& step : steps) {
    ASSERT_EQ(p.Say("step 0 " + p.Range(step.Statement)), "ok step\n");
    for (int i = 0; i < 50 && !p.Rcx.Halted(); ++i) p.Rcx.Advance(10ms);
    ASSERT_TRUE(p.Rcx.Halted());
    const TStatementSpan next = p.Block.Statements[step.Next];  // the loop returns to its counter's test
    EXPECT_TRUE(p.Pc() >= next.Begin && p.Pc() < next.End) << "after statement " << step.Statement;
    p.Rcx.Advance(1s);  // stopped: no time of the machine's passes
    if (step.Statement == 2) {
      EXPECT_GE(p.Rcx.MachineTime() - before, 100ms);  // the Wait, as one step
    }
    before = p.Rcx.MachineTime();
  }
  EXPECT_EQ(p.Rcx.Variables[0], 1);
}

TEST(DebugSession, ADebuggerThatGoesLetsTheBrickRunOn) {
  TLoopProgram p;
  p.Say("break set task 0 " + p.Offset(1));
  p.Rcx.StartTask(0);
  p.Rcx.Advance(100ms);
  ASSERT_TRUE(p.Rcx.Halted());
  p.Session.Detach(p.Rcx);
  p.Rcx.Advance(1s);
  EXPECT_FALSE(p.Rcx.Halted());
  EXPECT_EQ(p.Rcx.Variables[1], 7);
}

// The slot is told first and again only when the brick goes to another: a debugger's places are
// in the current slot's program, and it must know when that is no longer the one it sent.
TEST(DebugSession, TheProgramSlotIsToldFirstAndWhenItChanges) {
  TLoopProgram p;
  const auto report = [&p] {
    std::string out;
    p.Session.Report(p.Rcx, out);
    return out;
  };
  EXPECT_NE(report().find("program 0\n"), std::string::npos);
  EXPECT_EQ(report().find("program"), std::string::npos);
  p.Rcx.Execute({0x91, 2});  // select program 3
  EXPECT_NE(report().find("program 2\n"), std::string::npos);
  EXPECT_EQ(report().find("program"), std::string::npos);
}

TEST(DebugSession, RunToStopsOnceAndBadPlacesChangeNothing) {
  TLoopProgram p;
  EXPECT_EQ(p.Say("break set task 0 1"), "error no instruction of task 0 starts at offset 1\n");
  EXPECT_EQ(p.Say("break set task 4 0"), "error no task 4 in program slot 0\n");
  EXPECT_EQ(p.Say("break clear task 0 0"), "error no breakpoint there\n");
  EXPECT_EQ(p.Say("step 0 0 3"), "error task 0 is not running\n");
  p.Rcx.StartTask(0);
  EXPECT_EQ(p.Say("runto task 0 " + p.Offset(4)), "ok runto\n");
  p.Rcx.Advance(1s);
  ASSERT_TRUE(p.Rcx.Halted());
  EXPECT_EQ(p.Rcx.Variables[0], 3);
  EXPECT_EQ(p.Rcx.Variables[1], 0);
  p.Say("continue");
  p.Rcx.Advance(10ms);
  EXPECT_EQ(p.Rcx.Variables[1], 7);
}

struct TLine {
  const char* Line;
  const char* Reply;  // "" for a good line: "ok" and its name
};

const TLine Lines[] = {
    {"pause", ""},
    {"continue", ""},
    {"state", ""},
    {"trace on", ""},
    {"trace off", ""},
    {"step 0 0 3", "task 0 is not running"},
    {"break set task 0 0", ""},
    {"break clear task 0 0", "no breakpoint there"},
    {"", "empty line"},
    {"jump", "unknown command jump"},
    {"PAUSE", "unknown command PAUSE"},
    {"pause now", "pause takes 0 arguments"},
    {"step 10 0 3", "a task is 0 to 9"},
    {"step 0 3 3", "a statement's offsets are FROM TO with FROM below TO"},
    {"step 0 -1 3", "a statement's offsets are FROM TO with FROM below TO"},
    {"break set task 0", "break set takes 3 arguments"},
    {"break set sub 8 0", "no such sub number"},
    {"break set block 0 0", "a place is task N OFFSET or sub N OFFSET"},
    {"break set task 0 65536", "an offset is 0 to 65535"},
    {"break set task 0 0x10", "an offset is 0 to 65535"},
    {"runto task 0 999999999999", "an offset is 0 to 65535"},
    {"trace maybe", "trace is on or off"},
    {"pause\t", "a line is plain printable text"},
    {"pause \xC3\xA9", "a line is plain printable text"},
};

TEST(DebugProtocolLines, GoodLinesAreCarriedOutBadOnesChangeNothing) {
  for (const TLine& line : Lines) {
    TLoopProgram p;
    const bool good = *line.Reply == 0;
    std::string expected = good ? "" : std::string("error ") + line.Reply + "\n";
    const std::string reply = p.Say(line.Line);
    if (good) {
      EXPECT_EQ(reply.substr(0, 3), "ok ") << line.Line << ": " << reply;
    } else {
      EXPECT_EQ(reply, expected) << line.Line;
      EXPECT_FALSE(p.Rcx.Halted()) << line.Line;
    }
  }
  TLoopProgram p;
  EXPECT_EQ(p.Say(std::string(DebugProtocol::kMaxLine + 1, 'a')), "error line too long\n");
}

}  // namespace
