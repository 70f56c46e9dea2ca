#pragma once
// The brick's byte code for one task or sub, built from the control's calls between the opening
// and the closing call. Pure: no port, no Qt. Plain instructions arrive as finished bytes (a
// command inside a program has the same bytes as its direct request); loops, whiles and ifs are
// laid out here with their branch offsets. A statement the brick cannot hold marks the block as
// refused, so that the whole block is never sent wrong.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TBlockKind { Task, Sub };

// The finished block: the byte code, or why the brick cannot hold it, and what its loops need of
// the brick's loop counters, which a task shares with the subs it calls.
struct TCompiledBlock {
  static constexpr int kNoCall = -1;
  TBlockKind Kind = TBlockKind::Task;
  int Number = 0;
  std::vector<uint8_t> Code;
  std::string Refusal;       // empty when the code may be downloaded
  int Counters = 0;          // most loop counters in use at once
  std::array<int, 8> Calls;  // per sub: most counters in use at a call of it, or kNoCall

  TCompiledBlock() { Calls.fill(kNoCall); }
  TCompiledBlock(TBlockKind kind, int number) : TCompiledBlock() {
    Kind = kind;
    Number = number;
  }
};

class TRcxCompiler {
 public:
  static constexpr int kLoopCounters = 4;  // the brick's loop-counter stack

  // Starts a new block, dropping any unfinished one.
  void Begin(TBlockKind kind, int number);
  bool IsOpen() const { return Open; }
  TBlockKind Kind() const { return Block.Kind; }
  int Number() const { return Block.Number; }

  // A plain instruction, already encoded.
  bool Instruction(const std::vector<uint8_t>& bytes);
  // Gosub(n): refused inside a sub, since the brick keeps one return address per task.
  bool Gosub(int sub);

  // Loop(CON, 0) is the endless loop; any other count uses one of the brick's loop counters. A
  // count from a variable is checked when the loop starts: the counter's width beyond 255 is not
  // known, so a larger count stops the program with the error sound rather than loop fewer times,
  // and a count below 1 skips the loop.
  bool Loop(int source, int number);
  bool Endloop();
  // Team operators: 0 GT, 1 LT, 2 EQ, 3 NE.
  bool While(int source1, int number1, int op, int source2, int number2);
  bool Endwhile();
  bool If(int source1, int number1, int op, int source2, int number2);
  bool Else();
  bool Endif();

  // Marks the block as one the brick cannot hold (a statement it has no form for); always false.
  bool Refuse(const std::string& why);

  // Closes the block: the code, or the reason it cannot be downloaded.
  TCompiledBlock Finish();

 private:
  enum class TStatement { Loop, Forever, While, If, Else };
  enum class TJump { None, Test, Branch };  // how a pending forward offset is written
  struct TOpenStatement {
    TStatement Kind;
    size_t Top;                        // address the loop or while returns to
    TJump Pending = TJump::None;       // forward jump still waiting for its target (a skipped loop's end)
    size_t PendingField = 0;           // address of that jump's offset bytes
  };
  struct TTest {
    bool Constant;                     // both operands are constants: decided here
    bool Holds;                        // the constant condition's value
    std::vector<uint8_t> Bytes;        // the negated test with a zero offset
  };

  bool BuildTest(int source1, int number1, int op, int source2, int number2, TTest& test);
  void OpenWithTest(TStatement kind, const TTest& test);
  void EmitFarBranch(size_t target);
  void PatchPending(const TOpenStatement& statement, size_t target);
  bool CloseCountedLoop(const TOpenStatement& loop);
  void GuardVariableCount(int variable);
  bool EndOf(TStatement kind, const char* name);

  bool Open = false;                   // between Begin and Finish
  TCompiledBlock Block;                // the block being built
  std::vector<TOpenStatement> Nesting; // open loops, whiles and ifs, innermost last
  int CountersInUse = 0;               // nested counted loops
};
