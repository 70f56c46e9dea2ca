#pragma once
// Where each statement of a task or sub went in its byte code. The compiler lays its jumps out
// only when the block closes, so a statement's start is noted as the plain bytes and the jumps in
// front of it, and turned into an offset of the finished code once every jump has its form.

#include <cstddef>
#include <vector>

// The finished code's bytes [Begin, End) that one statement made; Begin == End for a statement
// that made none (an Endif, a condition known to hold).
struct TStatementSpan {
  size_t Begin = 0;
  size_t End = 0;
};

class TStatementMarks {
 public:
  void Clear() { Starts.clear(); }
  // A statement starts with this many plain bytes and jumps in front of it.
  void Start(size_t plain, size_t jumps) { Starts.push_back({plain, jumps}); }
  // The spans in the finished code of `size` bytes, given the bytes of the jumps in front of each
  // jump (one more entry than there are jumps, as the layout counts them).
  std::vector<TStatementSpan> Spans(const std::vector<size_t>& jumpBytesBefore, size_t size) const;

 private:
  struct TStart {
    size_t Plain;
    size_t Jumps;
  };
  std::vector<TStart> Starts;
};
