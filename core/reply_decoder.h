#pragma once
// Decoding of the pedal's decimal-line replies into bytes.
//
// The pedal answers in lines of ASCII decimal digits ended by CR LF. The reader scans the
// reply as its upper-case hex digits: an "A" (the low digit of LF) starts a value, a "D"
// (the low digit of CR) ends it. The token between them, without its last character (CR's
// high digit "0"), gives the value: for 2, 4 or 6 characters the 2nd, 4th and 6th
// characters are the decimal digits; any other length repeats the previous value (0 at
// the start of a reply). Each value is kept modulo 256.
//
// The decoder works on the bytes of one reply only and takes them in pieces as they
// arrive, so a reply may be longer than the receive buffer.
#include <cstdint>
#include <string>
#include <vector>

namespace marrowen {

class ReplyDecoder {
 public:
  // Starts a new reply: no entries, previous value 0.
  void reset();
  // Takes the next bytes of the reply. Returns false once a token holds characters that
  // are not decimal digits; the decoder then ignores further bytes.
  bool feed(const std::uint8_t* data, std::size_t count);

  const std::vector<std::uint8_t>& entries() const { return entries_; }
  bool failed() const { return failed_; }
  // The characters of the bad token, and the message the user sees for it.
  const std::string& badToken() const { return badToken_; }
  std::string errorText() const;

 private:
  void nibble(char c);

  std::vector<std::uint8_t> entries_;
  std::uint32_t value_ = 0;
  std::size_t span_ = 0;  // characters since the last "A" or "D"
  char head_[6] = {};     // the first six of them
  bool failed_ = false;
  std::string badToken_;
};

// The text of a failed decimal conversion of `token`.
std::string invalidIntegerText(const std::string& token);

// Log lines of a decoded reply: the count of values found, then one line per entry of
// `replyBytes` ("index:    HH"); with eepromRead the index is eepromStart + k.
std::vector<std::string> replyLogLines(std::size_t count, const std::vector<std::uint8_t>& replyBytes,
                                       bool eepromRead, std::uint16_t eepromStart);

}  // namespace marrowen
