// The simulated brick's request reader on any bytes from the host. Every request it reads must be
// a whole, valid packet ending at the byte that completed it, of the length its opcode takes, and
// a fresh reader given that packet alone must read the same request at its last byte and not before.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "tower/rcx_frame.h"

namespace {

using namespace RcxFrame;

void Expect(bool holds) {
  if (!holds) std::abort();
}

void ExpectReadAlone(const TBytes& body) {
  const TBytes packet = EncodePacket(body);
  TRequestReader reader;
  for (size_t i = 0; i < packet.size(); ++i) {
    const std::optional<TBytes> read = reader.Feed(packet[i]);
    Expect(read.has_value() == (i + 1 == packet.size()));
    if (read) Expect(*read == body);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TRequestReader reader;
  for (size_t i = 0; i < size; ++i) {
    const std::optional<TBytes> body = reader.Feed(data[i]);
    if (!body) continue;
    Expect(!body->empty());
    const std::optional<int> arguments = RequestArgumentCount((*body)[0], body->data() + 1, body->size() - 1);
    Expect(arguments && *arguments >= 0 && body->size() == static_cast<size_t>(1 + *arguments));
    const TBytes packet = EncodePacket(*body);
    Expect(i + 1 >= packet.size() && std::equal(packet.begin(), packet.end(), data + i + 1 - packet.size()));
    ExpectReadAlone(*body);
  }
  return 0;
}
