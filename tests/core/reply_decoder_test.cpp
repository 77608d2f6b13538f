/*
 * Tests ReplyDecoder, which turns reply bytes into one byte entry per line, and replyLogLines,
 * which formats those entries for the log. Each table case is fed whole, then again split at every
 * offset into two feed calls, so partial tokens must carry across calls. A random test checks the
 * decoder against scanHexText, a separate walk over the reply's hex text. A long reply checks that
 * every line survives chunked feeding.
 */
#include "core/reply_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/hex_text.h"

using namespace marrowen;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

struct Decoded {
  std::vector<std::uint8_t> entries;
  bool failed = false;
  std::string token;
};

Decoded decodeWhole(const std::vector<std::uint8_t>& bytes) {
  ReplyDecoder d;
  d.reset();
  d.feed(bytes.data(), bytes.size());
  return {d.entries(), d.failed(), d.badToken()};
}

// The scan as a walk over the hex text of the whole reply, written independently of the
// incremental decoder, to compare the two on arbitrary bytes.
Decoded scanHexText(const std::vector<std::uint8_t>& bytes) {
  // The walk reads the hex spelling of the bytes: an "A" starts a token and a "D" ends one. So LF
  // (0A) starts a line and CR (0D) ends it, and bytes such as 0xAD or 0xDA act the same way.
  const std::string text = bytesToHex(bytes);
  Decoded out;
  std::size_t start = 0;
  long value = 0;
  for (std::size_t j = 0; j < text.size(); ++j) {
    if (text[j] == 'A') {
      start = j + 1;
    } else if (text[j] == 'D') {
      // The digit just before the "D" is dropped, and j > start keeps the length from going
      // negative. For "123\r\n" the text is 3132330D0A: the D at index 7 gives token 313233, whose
      // odd positions spell 123.
      std::string token = j > start ? text.substr(start, j - start - 1) : "";
      // Only tokens of one to three bytes set a new value. Any other length, including empty,
      // repeats the previous value, which starts at 0.
      if (token.size() == 2 || token.size() == 4 || token.size() == 6) {
        std::string chosen;
        for (std::size_t k = 1; k < token.size(); k += 2) chosen += token[k];
        // A non-digit stops the whole scan. For example "1;" becomes 313B, which yields the bad
        // token "1B".
        if (chosen.find_first_not_of("0123456789") != std::string::npos) {
          out.failed = true;
          out.token = chosen;
          return out;
        }
        value = std::stol(chosen);
      }
      // Only the low byte is kept, so 300 becomes 44.
      out.entries.push_back(static_cast<std::uint8_t>(value & 0xFF));
      start = j + 1;
    }
  }
  return out;
}

struct Case {
  const char* name;
  std::string reply;
  std::vector<std::uint8_t> entries;
  const char* badToken;  // null when the reply decodes
};

// Expectations follow the hex walk: 0xAD starts and ends a token at once, and 0xDA ends one then
// starts one. 0xD0 ends the one-digit token "3", so the previous 0 repeats. "=" is 0x3D and
// therefore ends a line.
const Case kCases[] = {
    {"TwoLines", "123\r\n45\r\n", {123, 45}, nullptr},
    {"ModuloOf256", "256\r\n", {0}, nullptr},
    {"WireExample", "12\r\n7\r\n300\r\n", {12, 7, 44}, nullptr},
    {"FourDigitsFirstLine", "1234\r\n", {0}, nullptr},
    {"FourDigitsRepeatPrevious", "7\r\n1234\r\n", {7, 7}, nullptr},
    {"EmptyLineRepeatsPrevious", "9\r\n\r\n", {9, 9}, nullptr},
    {"CrAloneSeparates", "5\r6\r", {5, 6}, nullptr},
    {"NoCrNoValue", "123", {}, nullptr},
    {"UnfinishedLastLineDropped", "8\r\n12", {8}, nullptr},
    {"ByteAdStartsAndEnds", "4\r\n\xAD", {4, 4}, nullptr},
    {"ByteDaEndsThenStarts", "\xDA" "3\r\n", {0, 3}, nullptr},
    {"ByteD0EndsOddToken", "31\xD0", {0}, nullptr},
    {"EqualsSignEndsValue", "\n1=", {1}, nullptr},
    {"NonDigitToken", "6\r\n1;\r\n", {}, "1B"},
    {"NonDigitSingle", "\x3E\r\n", {}, "E"},
};

class ReplyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(ReplyDecoderTable, DecodesWholeAndAtEverySplit) {
  const Case& c = GetParam();
  const auto bytes = bytesOf(c.reply);
  const Decoded whole = decodeWhole(bytes);
  if (c.badToken) {
    EXPECT_TRUE(whole.failed);
    EXPECT_EQ(whole.token, c.badToken);
  } else {
    EXPECT_FALSE(whole.failed);
    EXPECT_EQ(whole.entries, c.entries);
  }
  // Splits at 0 and at the full size put everything into one call, and every other split falls
  // inside the reply.
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    ReplyDecoder d;
    d.reset();
    d.feed(bytes.data(), split);
    d.feed(bytes.data() + split, bytes.size() - split);
    // Failure and the bad token are compared at every split, but entries only when decoding
    // succeeded.
    EXPECT_EQ(d.failed(), whole.failed) << "split at " << split;
    EXPECT_EQ(d.badToken(), whole.token) << "split at " << split;
    if (!whole.failed) {
      EXPECT_EQ(d.entries(), whole.entries) << "split at " << split;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyDecoderTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyDecoder, ErrorTextNamesTheCharactersTaken) {
  ReplyDecoder d;
  d.reset();
  const auto bytes = bytesOf("1;\r\n");
  // feed returns false once a token fails.
  EXPECT_FALSE(d.feed(bytes.data(), bytes.size()));
  EXPECT_EQ(d.errorText(), "'1B' is not a valid integer value");
}

TEST(ReplyDecoder, ResetStartsValuesAgainAtZero) {
  ReplyDecoder d;
  d.reset();
  const auto first = bytesOf("77\r\n");
  d.feed(first.data(), first.size());
  d.reset();
  // An empty line repeats the previous value, and after reset that value is 0, not the 77 decoded
  // before.
  const auto second = bytesOf("\r\n");
  d.feed(second.data(), second.size());
  EXPECT_EQ(d.entries(), std::vector<std::uint8_t>{0});
}

TEST(ReplyDecoder, AgreesWithHexTextScanOnArbitraryBytes) {
  // Bytes rich in the hex digits A and D, digits and separators.
  const std::uint8_t alphabet[] = {'0', '1', '5', '9', '\r', '\n', 0xAD, 0xDA, 0x0A,
                                   0xD0, 0x3B, 0x3E, 0x00, 0xA3, 0x3D};
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> bytes(length(rng));
    for (auto& b : bytes) b = alphabet[pick(rng)];
    const Decoded expected = scanHexText(bytes);
    const Decoded actual = decodeWhole(bytes);
    ASSERT_EQ(actual.failed, expected.failed) << bytesToHex(bytes);
    if (expected.failed) {
      ASSERT_EQ(actual.token, expected.token) << bytesToHex(bytes);
    } else {
      ASSERT_EQ(actual.entries, expected.entries) << bytesToHex(bytes);
    }
  }
}

TEST(ReplyDecoder, LongReplyDecodesEveryLine) {
  std::string reply;
  // Lines cycle through 0 to 255 at three to five bytes each, which pushes the reply past 65536
  // bytes. It is fed in 1000-byte chunks.
  for (int i = 0; i < 16384; ++i) reply += std::to_string(i % 256) + "\r\n";
  const auto bytes = bytesOf(reply);
  ASSERT_GT(bytes.size(), 65536u);
  ReplyDecoder d;
  d.reset();
  for (std::size_t at = 0; at < bytes.size(); at += 1000)
    d.feed(bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at));
  ASSERT_EQ(d.entries().size(), 16384u);
  for (std::size_t i = 0; i < d.entries().size(); ++i) ASSERT_EQ(d.entries()[i], i % 256);
}

TEST(ReplyLogLines, CountThenOneLinePerEntry) {
  // Each entry prints as its index, a colon, four spaces and two upper-case hex digits. With the
  // flag false numbering starts at 0, and with it true numbering starts at the given offset.
  EXPECT_EQ(replyLogLines(2, {123, 45}, false, 0),
            (std::vector<std::string>{"num of bytes received: 2", "0:    7B", "1:    2D"}));
  // A reply without values keeps the old entries, which are listed after a count of 0.
  EXPECT_EQ(replyLogLines(0, {5}, false, 0),
            (std::vector<std::string>{"num of bytes received: 0", "0:    05"}));
  EXPECT_EQ(replyLogLines(2, {0xFF, 1}, true, 100),
            (std::vector<std::string>{"num of bytes received: 2", "100:    FF", "101:    01"}));
  EXPECT_EQ(replyLogLines(1, {0}, true, 65535)[1], "65535:    00");
}

}  // namespace
