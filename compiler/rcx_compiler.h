#pragma once
// The brick's byte code for one task or sub, built from the control's calls between the opening
// and the closing call. Pure: no port, no Qt. Plain instructions arrive as finished bytes (a
// command inside a program has the same bytes as its direct request); loops, whiles and ifs are
// laid out here with their branch offsets, each branch in the shortest form that reaches, so that
// a download is never larger than it needs to be. A statement the brick cannot hold marks the
// block as refused, so that the whole block is never sent wrong.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/statement_spans.h"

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
  std::vector<TStatementSpan> Statements;  // per Statement() call since Begin, in order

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
  // The calls that follow make the next statement, whose offsets the finished block keeps.
  void Statement() { Marks.Start(Block.Code.size(), Jumps.size()); }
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
  static constexpr int kNoLabel = -1;
  enum class TStatement { Loop, Forever, While, If, Else };
  enum class TJumpKind { Test, Branch, Count };  // test and branch, branch always, decrement loop counter
  using TOperands = std::array<uint8_t, 5>;
  // Where the code of a part that can never run begins; it is dropped when the part ends, and
  // what its loops and calls would need of the loop counters with it.
  struct TDeadPart {
    bool Dead = false;
    size_t Code = 0;                   // plain bytes before it
    size_t Jumps = 0;                  // jumps before it
    int Counters = 0;                  // the block's counters and calls before it
    std::array<int, 8> Calls{};
  };
  struct TOpenStatement {
    TStatement Kind;
    int Top = kNoLabel;                // label the loop or while returns to
    int Exit = kNoLabel;               // label of its forward jump: past the loop, the else part or the end
    TDeadPart Part{};                  // the part now open, when its constant condition rules it out
    std::optional<TOperands> Repeat{}; // a while's test as a jump back while it holds
    size_t BodyCode = 0, BodyJumps = 0;  // where a while's body begins
  };
  struct TTest {
    bool Constant;                     // both operands are constants: decided here
    bool Holds;                        // the constant condition's value
    TOperands Operands;                // the negated test: condition and sources, arguments
    std::optional<TOperands> Positive{};  // the test itself, where the brick has a code for it
  };
  // A jump is laid out when the block closes, in the shortest form that reaches its target.
  struct TJump {
    TJumpKind Kind;
    size_t At;                         // plain bytes before it
    int Target;                        // the label it goes to
    std::array<uint8_t, 5> Operands{}; // a test's condition and operands
    bool Far = false;                  // the near form does not reach
  };
  struct TLabel {
    size_t Plain = 0;                  // plain bytes before it
    size_t Jumps = 0;                  // jumps before it
    bool Placed = false;               // its statement reached it
  };

  bool BuildTest(int source1, int number1, int op, int source2, int number2, TTest& test);
  void OpenWithTest(TStatement kind, const TTest& test);
  TDeadPart DeadHere() const { return {true, Block.Code.size(), Jumps.size(), Block.Counters, Block.Calls}; }
  void DropDeadPart(const TDeadPart& part);
  bool EmptyBody(const TOpenStatement& loop) const;
  void GuardVariableCount(int variable, int exit);
  bool EndOf(TStatement kind, const char* name);
  int NewLabel();
  void Place(int label);
  int PlacedLabel();
  void AddJump(TJumpKind kind, int target, const std::array<uint8_t, 5>& operands = {});
  std::vector<size_t> JumpBytesBefore() const;
  int Offset(size_t jump, const std::vector<size_t>& before) const;
  bool ChooseForms();
  void LayOut();

  bool Open = false;                   // between Begin and Finish
  TCompiledBlock Block;                // the block being built; its code the plain bytes until it closes
  std::vector<TJump> Jumps;            // the block's jumps, in order
  std::vector<TLabel> Labels;          // the places its jumps go to
  std::vector<TOpenStatement> Nesting; // open loops, whiles and ifs, innermost last
  int CountersInUse = 0;               // nested counted loops
  TStatementMarks Marks;               // where each statement started
};
