#include "compiler/statement_spans.h"

#include <algorithm>

// Each statement ends where the next begins; the last one ends with the code. The closing
// statement gets no bytes of its own.
std::vector<TStatementSpan> TStatementMarks::Spans(const std::vector<size_t>& jumpBytesBefore, size_t size) const {
  std::vector<TStatementSpan> spans;
  spans.reserve(Starts.size());
  for (const TStart& start : Starts) {
    const size_t jumps = std::min(start.Jumps, jumpBytesBefore.size() - 1);
    const size_t at = std::min(start.Plain + jumpBytesBefore[jumps], size);
    if (!spans.empty()) spans.back().End = std::max(spans.back().Begin, at);
    spans.push_back({at, size});
  }
  return spans;
}
