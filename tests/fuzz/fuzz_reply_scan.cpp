// The host's reply scanner on any bytes heard. The input is the request's length (first byte,
// modulo 8), the request as sent, then the bytes heard. A reply found must be the request's own,
// well formed and of its length, sit whole in the bytes heard, and be found the same in every run
// of those bytes that ends with it or later: a reply must not depend on how the bytes arrived.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tower/rcx_frame.h"

namespace {

using namespace RcxFrame;

void Expect(bool holds) {
  if (!holds) std::abort();
}

void ExpectWellFormed(const TReplyScan& scan, const uint8_t* heard, size_t size, const TBytes& request) {
  Expect(!scan.Body.empty() && scan.Body[0] == ReplyOpcode(request[0]));
  const TReplyLength length = ReplyLengthFor(request);
  const size_t payload = scan.Body.size() - 1;
  Expect(payload == length.Payload || payload == length.Short);
  Expect(scan.End <= size);
  // The body and checksum pairs end the reply, right where the scan says.
  TBytes tail = EncodePacket(scan.Body);
  tail.erase(tail.begin(), tail.begin() + kHeaderSize);
  Expect(scan.End >= tail.size() && std::equal(tail.begin(), tail.end(), heard + scan.End - tail.size()));
}

void ExpectSameIn(const uint8_t* heard, size_t end, const TBytes& request, const TReplyScan& whole) {
  const TReplyScan part = ScanReply(heard, end, request);
  Expect(part.Found && part.End == whole.End && part.Body == whole.Body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t requestSize = std::min<size_t>(data[0] % 8, size - 1);
  if (requestSize == 0) return 0;
  const TBytes request(data + 1, data + 1 + requestSize);
  const uint8_t* heard = data + 1 + requestSize;
  const size_t heardSize = size - 1 - requestSize;
  const TReplyScan whole = ScanReply(heard, heardSize, request);
  if (!whole.Found) return 0;
  ExpectWellFormed(whole, heard, heardSize, request);
  ExpectSameIn(heard, whole.End, request, whole);
  ExpectSameIn(heard, whole.End + (heardSize - whole.End) / 2, request, whole);
  return 0;
}
