/*
 * Turns one reply's bytes into values by writing each byte as two upper-case hex digits and
 * passing them to nibble. nibble tracks the span since the last "A" or "D", keeps its first
 * characters and appends a value at each "D". Span, previous value and entries carry across feed
 * calls, so reset must come before each new reply.
 */
#include "core/reply_decoder.h"

#include "core/hex_text.h"

namespace marrowen {

void ReplyDecoder::reset() {
  entries_.clear();
  value_ = 0;
  span_ = 0;
  failed_ = false;
  badToken_.clear();
}

std::string invalidIntegerText(const std::string& token) {
  return "'" + token + "' is not a valid integer value";
}

std::string ReplyDecoder::errorText() const { return invalidIntegerText(badToken_); }

bool ReplyDecoder::feed(const std::uint8_t* data, std::size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Stops at the first failure, so no bytes after a bad token are decoded or appended.
  for (std::size_t i = 0; i < count && !failed_; ++i) {
    nibble(kDigits[data[i] >> 4]);
    if (!failed_) nibble(kDigits[data[i] & 0xF]);
  }
  return !failed_;
}

void ReplyDecoder::nibble(char c) {
  if (c == 'A') {
    span_ = 0;
    return;
  }
  if (c != 'D') {
    // Only six characters are kept, but longer spans are still counted, so their length falls
    // outside 2, 4 and 6.
    if (span_ < sizeof head_) head_[span_] = c;
    ++span_;
    return;
  }
  // A value ends: the token is the span without its last character.
  const std::size_t tokenLength = span_ > 0 ? span_ - 1 : 0;
  span_ = 0;
  if (tokenLength == 2 || tokenLength == 4 || tokenLength == 6) {
    std::string digits;
    // Example: the reply "12" CR is written "31320D"; the span "31320" gives a token length of 4,
    // head_[1] is '1' and head_[3] is '2', so the value is 12.
    for (std::size_t k = 1; k < tokenLength; k += 2) digits += head_[k];
    std::uint32_t v = 0;
    for (char d : digits) {
      if (d < '0' || d > '9') {
        failed_ = true;
        badToken_ = digits;
        return;
      }
      v = v * 10 + static_cast<std::uint32_t>(d - '0');
    }
    value_ = v;
  }
  // Only the low byte is kept, so 300 becomes 44.
  entries_.push_back(static_cast<std::uint8_t>(value_ & 0xFF));
}

std::vector<std::string> replyLogLines(std::size_t count, const std::vector<std::uint8_t>& replyBytes,
                                       bool eepromRead, std::uint16_t eepromStart) {
  std::vector<std::string> lines;
  lines.reserve(replyBytes.size() + 1);
  lines.push_back("num of bytes received: " + std::to_string(count));
  for (std::size_t k = 0; k < replyBytes.size(); ++k) {
    // The sum is computed as size_t, so indexes past 65535 do not wrap.
    const std::size_t index = eepromRead ? eepromStart + k : k;
    lines.push_back(std::to_string(index) + ":    " + hexField(replyBytes[k], 2));
  }
  return lines;
}

}  // namespace marrowen
