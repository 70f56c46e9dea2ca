#include "compiler/statement_spans.h"

#include <algorithm>

// Each statement ends where the next begins; the last one ends with the code. The closing
// statement gets no bytes of its own.
std::vector<TStatementSpan> TStatementMarks::Spans(const std::vector<size_t>& jumpBytesBefore, size_t size) const {
  std::vector<TStatementSpan> spans;
  spans.reserve(Starts.size());
  for (const TStart& start : Starts) {
    const size_t jumps = std::min(start.Jumps, jumpBytesBefore.empty() ? 0 : jumpBytesBefore.size() - 1);
    const size_t at = start.Plain + (jumpBytesBefore.empty() ? 0 : jumpBytesBefore[jumps]);
    if (!spans.empty()) spans.back().End = std::max(spans.back().Begin, std::min(at, size));
    spans.push_back({std::min(at, size), size});
  }
  return spans;
}
