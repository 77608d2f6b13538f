// The reply decoder fed a reply whole and fed the same bytes in pieces must agree on
// every entry, on failure and on the offending token.
#include <vector>

#include "core/reply_decoder.h"
#include "fuzz_input.h"

using namespace marrowen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte seeds the piece lengths; the rest is the reply.
  const std::uint8_t seed = data[0];
  const std::uint8_t* reply = data + 1;
  const std::size_t length = size - 1;

  ReplyDecoder whole;
  whole.feed(reply, length);

  ReplyDecoder pieces;
  std::size_t offset = 0;
  unsigned state = seed | 1u;
  while (offset < length) {
    state = state * 1103515245u + 12345u;
    const std::size_t piece = std::min<std::size_t>(length - offset, 1 + (state >> 16) % 7);
    pieces.feed(reply + offset, piece);
    offset += piece;
  }
  pieces.feed(reply, 0);  // an empty read changes nothing

  fuzz::Expect(whole.entries() == pieces.entries(), "entries differ");
  fuzz::Expect(whole.failed() == pieces.failed(), "failure differs");
  fuzz::Expect(whole.badToken() == pieces.badToken(), "bad token differs");
  if (whole.failed()) fuzz::Expect(!whole.errorText().empty(), "failure without a message");

  // Decoding again after reset gives the same result: nothing of the earlier reply stays.
  whole.reset();
  whole.feed(reply, length);
  fuzz::Expect(whole.entries() == pieces.entries(), "entries differ after reset");
  return 0;
}
