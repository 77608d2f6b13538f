/*
 * Checks EmulatedPedal only through its host side: hostWrite puts request bytes in, and hostQueued
 * and hostRead take out what the pedal has answered by the time on a manual clock. Untimed
 * fixtures parse state replies, which are decimal lines ending in CRLF, and check the entries each
 * command changes. Timed pedals check wire time and the reply faults: delay, cut-short, garbled
 * and paused replies. Other tests cover uploads, EEPROM reads, unplugging, and how the sync byte
 * and Go interact with a stub bootloader.
 */
#include "pedal/emulated_pedal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace marrowen::pedal {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads decimal lines "digits CR LF" into values; nullopt for anything else.
std::optional<std::vector<int>> DecimalLines(const Bytes& wire) {
  std::vector<int> values;
  std::string digits;
  for (std::size_t i = 0; i < wire.size(); ++i) {
    const char c = static_cast<char>(wire[i]);
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '\r' && i + 1 < wire.size() && wire[i + 1] == '\n' && !digits.empty()) {
      values.push_back(std::stoi(digits));
      digits.clear();
      ++i;
    } else {
      return std::nullopt;
    }
  }
  // Digits left without a closing CRLF make the whole reply invalid.
  if (!digits.empty()) return std::nullopt;
  return values;
}

class EmulatedPedalTest : public ::testing::Test {
 protected:
  ManualClock clock;
  EmulatedPedal pedal{clock, EmulatedPedalOptions{.timed = false}};

  void write(const Bytes& bytes) { pedal.hostWrite(bytes.data(), bytes.size()); }
  // Advancing one second makes everything the pedal has scheduled queued, and then exactly that
  // many bytes are read.
  Bytes readAll() {
    clock.advanceMs(1000);
    Bytes out(pedal.hostQueued());
    pedal.hostRead(out.data(), out.size());
    return out;
  }
  // The two bytes 0x02 0x00 are the state request used throughout. On a parse failure it reports
  // the failure and returns an empty list, so the size checks fail as well.
  std::vector<int> state() {
    write({0x02, 0x00});
    auto lines = DecimalLines(readAll());
    EXPECT_TRUE(lines.has_value());
    return lines.value_or(std::vector<int>{});
  }
  // Joins four entries most significant first: 0x00, 0x12, 0x34, 0x56 give 0x00123456.
  static std::uint32_t word32(const std::vector<int>& e, std::size_t at) {
    return static_cast<std::uint32_t>(e[at]) << 24 | static_cast<std::uint32_t>(e[at + 1]) << 16 |
           static_cast<std::uint32_t>(e[at + 2]) << 8 | static_cast<std::uint32_t>(e[at + 3]);
  }
};

TEST_F(EmulatedPedalTest, StateReplyLayout) {
  const std::vector<int> e = state();
  ASSERT_EQ(e.size(), EmulatedPedal::kStateEntries);
  EXPECT_EQ((std::vector<int>(e.begin(), e.begin() + 5)), (std::vector<int>{6, 0, 8, 1, 0}));
  EXPECT_EQ((std::vector<int>(e.begin() + 5, e.begin() + 10)), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(e[10], 0xFF);
  EXPECT_EQ(e[19], 0xFF);
  EXPECT_EQ(e[20], 0);
  // Block values: "Dry" at header word 1 (0x000B), "Range" without an address.
  EXPECT_EQ(word32(e, 21), pedal.parameter(0x000B));
  // Block values are four entries each from entry 21, so block 9 starts at 57 and block 14 at 77.
  EXPECT_EQ(word32(e, 21 + 4 * 9), pedal.state().rangeValue);
  EXPECT_EQ(word32(e, 21 + 4 * 14), pedal.parameter(0x000C));
}

struct CommandCase {
  const char* name;
  Bytes message;
  std::size_t entry;   // first state entry it changes
  std::vector<int> expected;
};

class CommandsChangeState : public EmulatedPedalTest,
                            public ::testing::WithParamInterface<CommandCase> {};

// Applies the one command, then compares the slice of the following state reply that starts at the
// case's entry.
TEST_P(CommandsChangeState, StateReplyShowsTheChange) {
  const CommandCase& c = GetParam();
  write(c.message);
  const std::vector<int> e = state();
  ASSERT_EQ(e.size(), EmulatedPedal::kStateEntries);
  EXPECT_EQ(std::vector<int>(e.begin() + static_cast<long>(c.entry),
                             e.begin() + static_cast<long>(c.entry + c.expected.size())),
            c.expected);
}

// LiveWrite lands at 25, the second block value (21 + 4). HighNotesCut lands at 77, block 14.
// StoreSettings shows its 20 data bytes from entry 61.
const CommandCase kCommands[] = {
    // Live write of "Sub Mix" (header word 2, 0x00E8), block value 1.
    {"LiveWrite", {0x01, 0x00, 0xE8, 0x00, 0x3F, 0xC0, 0x00}, 25, {0x00, 0x3F, 0xC0, 0x00}},
    {"LiveWriteHighNotesCut", {0x01, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x01}, 77, {0, 0, 0, 1}},
    {"Footswitch", {0x08, 0x01, 0x01}, 4, {3}},
    {"FootswitchBothBypass", {0x08, 0x00, 0x01}, 4, {1}},
    {"Assignments",
     {0x04, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x0A, 0x00, 0xE7, 0x00, 0x1B, 0x00, 0x0C, 0xFF, 0xFD},
     5,
     {1, 1, 1, 1, 1, 0x00, 0x0A, 0x00, 0xE7, 0x00, 0x1B, 0x00, 0x0C, 0xFF, 0xFD}},
    {"Tuning", {0x09, 0x07, 0x03}, 20, {7}},
    {"StoreSettings",
     {0x03, 0x00, 0x3F, 0xC0, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
     61,
     {0x00, 0x3F, 0xC0, 0x00, 0x00, 0x40, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Commands, CommandsChangeState, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Each message is taken at its own length. So the 641-byte tuning message keeps its 640 data
// bytes, and the bytes after it are read as a new command whose 0xFE sets pitchVariation to -2.
TEST_F(EmulatedPedalTest, CommandsAreTakenAtTheirLengthsAndKeepTheRest) {
  Bytes tuning(641, 0x11);
  tuning[0] = 0x0E;
  write({0x07, 0x0A});
  write({0x0D, 0x00});
  write(tuning);
  write({0x09, 0x01, 0xFE});
  EXPECT_EQ(pedal.state().midiChannel, 10);
  EXPECT_EQ(pedal.state().tuningData, Bytes(640, 0x11));
  EXPECT_EQ(pedal.state().pitchVariation, -2);
  EXPECT_EQ(pedal.state().uploadsCompleted, 0);
  EXPECT_TRUE(readAll().empty());  // none of these is answered
}

TEST_F(EmulatedPedalTest, UploadIsAnsweredOnceTheAnnouncedLengthHasArrived) {
  Bytes image(4640, 0x5A);
  const Bytes head = {0x00, 0x12, 0x20, 0x00, 0x0B, 0x00, 0xE8};
  std::copy(head.begin(), head.end(), image.begin());
  // Header word 17 moved to 0x0123: "High Notes Cut" now lives there.
  image[35] = 0x01;
  image[36] = 0x23;
  write({0x0D, 0x00});
  // Everything but the last byte gives no answer; the completion line comes only with the final
  // byte.
  write(Bytes(image.begin(), image.end() - 1));
  EXPECT_TRUE(readAll().empty());
  write({image.back()});
  const Bytes answer = readAll();
  EXPECT_EQ(std::string(answer.begin(), answer.end()), "Upload complete\r\n");
  EXPECT_EQ(pedal.state().lastImage, image);
  // A live write to the address set in the image now reaches block 14, at entry 77.
  write({0x01, 0x01, 0x23, 0x00, 0x00, 0x00, 0x01});
  EXPECT_EQ(word32(state(), 21 + 4 * 14), 1u);
}

// Stores settings, then reads through command 0x0C: the stored 7 shows up before the erase and
// 255s after it. One device address gives no reply at all, and the full read returns kEepromSize
// lines.
TEST_F(EmulatedPedalTest, EepromEraseAndRead) {
  write({0x03, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1});
  write({0x0C, 0x50, 0x00, 0x02, 0x00, 0x04});
  EXPECT_EQ(DecimalLines(readAll()), (std::vector<int>{0, 7, 0}));
  write({0x0B, 0x00, 0x00, 0x00, 0x03});
  write({0x0C, 0x50, 0x00, 0x02, 0x00, 0x04});
  EXPECT_EQ(DecimalLines(readAll()), (std::vector<int>{255, 255, 0}));
  write({0x0C, 0x52, 0x00, 0x00, 0x3F, 0xFF});  // nothing at that I2C address
  EXPECT_TRUE(readAll().empty());
  write({0x0C, 0x51, 0x00, 0x00, 0x3F, 0xFF});
  EXPECT_EQ(DecimalLines(readAll())->size(), EmulatedPedal::kEepromSize);
}

// A request takes two byte times, then the 3000 µs answer delay, then one byte time for each reply
// byte. The reply length counts each entry's decimal digits plus CRLF, so 6 gives 3 bytes and 255
// gives 5.
TEST(EmulatedPedalTiming, StateExchangeTakesItsWireTime) {
  ManualClock clock;
  EmulatedPedal pedal(clock, EmulatedPedalOptions{.timed = true, .answerDelayUs = 3000});
  const Bytes request = {0x02, 0x00};
  pedal.hostWrite(request.data(), request.size());
  std::size_t replyBytes = 0;
  for (std::uint8_t e : pedal.stateEntries()) replyBytes += std::to_string(e).size() + 2;
  // 8N1: ten bit times a byte at 115200 baud.
  const double byteUs = 10.0 * 1e6 / 115200.0;
  const auto end = static_cast<std::int64_t>(std::floor(2 * byteUs + 3000 + replyBytes * byteUs));
  clock.advanceUs(static_cast<std::int64_t>(2 * byteUs) + 3000);
  EXPECT_EQ(pedal.hostQueued(), 0u);
  clock.advanceUs(static_cast<std::int64_t>(10 * byteUs) + 2);
  // Ten more byte times, plus 2 µs of rounding, let exactly ten reply bytes out.
  EXPECT_EQ(pedal.hostQueued(), 10u);
  clock.advanceUs(end - 2 - clock.nowUs());
  // 2 µs before the computed end, the last byte is still on the wire; 1 µs after it, all have
  // arrived.
  EXPECT_EQ(pedal.hostQueued(), replyBytes - 1);
  clock.advanceUs(end + 1 - clock.nowUs());
  EXPECT_EQ(pedal.hostQueued(), replyBytes);
}

// The extra 2000 ms delay keeps the line empty at 2002 ms. Entry 3 is garbled to "1;", which fails
// the decimal parse, and the reply stops after 40 lines.
TEST(EmulatedPedalFaults, DelayShortAndGarbledReplies) {
  ManualClock clock;
  EmulatedPedal pedal(clock, EmulatedPedalOptions{.timed = true, .answerDelayUs = 3000});
  const Bytes request = {0x02, 0x00};
  pedal.replyFaults().extraDelayMs = 2000;
  pedal.replyFaults().shortReplyEntries = 40;
  pedal.replyFaults().garbledEntry = 3;
  pedal.hostWrite(request.data(), request.size());
  clock.advanceMs(2002);
  EXPECT_EQ(pedal.hostQueued(), 0u);
  clock.advanceMs(1000);
  Bytes wire(pedal.hostQueued());
  pedal.hostRead(wire.data(), wire.size());
  EXPECT_FALSE(DecimalLines(wire).has_value());
  const std::string text(wire.begin(), wire.end());
  EXPECT_EQ(text.substr(0, 12), "6\r\n0\r\n8\r\n1;\r");
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 40u);
}

// The first state reply stops after 40 of its lines for 1.5 s; the next one comes whole.
TEST(EmulatedPedalFaults, AReplySplitByAPause) {
  ManualClock clock;
  EmulatedPedal pedal(clock, EmulatedPedalOptions{.timed = true, .answerDelayUs = 3000});
  pedal.replyFaults().pauseAfterEntries = 40;
  pedal.replyFaults().pauseMs = 1500;
  const Bytes request = {0x02, 0x00};
  const auto readLines = [&] {
    Bytes wire(pedal.hostQueued());
    pedal.hostRead(wire.data(), wire.size());
    // A parse failure becomes {-1}, which cannot equal any expected list.
    return DecimalLines(wire).value_or(std::vector<int>{-1});
  };
  std::vector<int> entries;
  for (std::uint8_t e : pedal.stateEntries()) entries.push_back(e);

  pedal.hostWrite(request.data(), request.size());
  clock.advanceMs(200);
  EXPECT_EQ(readLines(), std::vector<int>(entries.begin(), entries.begin() + 40));
  // At 1450 ms the 1500 ms pause still holds; by 1750 ms the other lines have come. The second
  // request comes whole.
  clock.advanceMs(1250);
  EXPECT_EQ(pedal.hostQueued(), 0u);  // still paused
  clock.advanceMs(300);
  EXPECT_EQ(readLines(), std::vector<int>(entries.begin() + 40, entries.end()));

  pedal.hostWrite(request.data(), request.size());
  clock.advanceMs(200);
  EXPECT_EQ(readLines(), entries);
}

TEST(EmulatedPedalFaults, UnplugAfterBytes) {
  ManualClock clock;
  EmulatedPedal pedal(clock, EmulatedPedalOptions{.timed = false});
  pedal.faults().unplugAfterBytesSent = 10;
  const Bytes request = {0x02, 0x00};
  pedal.hostWrite(request.data(), request.size());
  clock.advanceMs(100);
  Bytes wire(400);
  // The read asks for 400 bytes but gets only the first 10, and the pedal then counts as detached.
  EXPECT_EQ(pedal.hostRead(wire.data(), wire.size()), 10u);
  EXPECT_FALSE(pedal.attached());
}

// A bootloader that acknowledges every byte and leaves after Go (0x21), reporting firmware 7.
class AckingBootloader final : public BootloaderSide {
 public:
  explicit AckingBootloader(int& entered) : entered_(entered) {}
  // Each entry is counted and clears left_, so a later Go is needed to leave again.
  void enter() override { ++entered_; left_ = false; }
  void onByte(std::uint8_t byte, std::int64_t atUs, ReplySink& out) override {
    out.reply({0x79}, atUs);
    if (byte == 0x21) left_ = true;
  }
  bool leftForApplication() override { return left_; }
  std::optional<std::uint8_t> firmwareNumber() override { return 7; }

 private:
  int& entered_;
  bool left_ = false;
};

struct BootCase {
  const char* name;
  bool startInBootloader;
  bool syncEntersBootloader;
  int expectedEntries;    // times the bootloader was entered after the sync byte
  Bytes expectedAnswer;   // to the sync byte
};

class BootloaderOptions : public ::testing::TestWithParam<BootCase> {};

// Sends the sync byte and checks the answer and the entry count. When the pedal is then in the
// bootloader, the Go pair hands control back to the application, whose state reply begins with
// "7\r\n".
TEST_P(BootloaderOptions, SyncByteAndGo) {
  const BootCase& c = GetParam();
  ManualClock clock;
  int entered = 0;
  EmulatedPedal pedal(clock,
                      EmulatedPedalOptions{.timed = false,
                                           .startInBootloader = c.startInBootloader,
                                           .syncEntersBootloader = c.syncEntersBootloader},
                      std::make_unique<AckingBootloader>(entered));
  auto exchange = [&](const Bytes& bytes) {
    pedal.hostWrite(bytes.data(), bytes.size());
    clock.advanceMs(100);
    Bytes out(pedal.hostQueued());
    pedal.hostRead(out.data(), out.size());
    return out;
  };
  EXPECT_EQ(exchange({0x7F}), c.expectedAnswer);
  EXPECT_EQ(entered, c.expectedEntries);
  if (pedal.inBootloader()) {
    exchange({0x21, 0xDE});
    EXPECT_FALSE(pedal.inBootloader());
    const Bytes reply = exchange({0x02, 0x00});
    EXPECT_EQ(std::string(reply.begin(), reply.begin() + 3), "7\r\n");
  }
}

// The application with neither option ignores the sync byte. With syncEntersBootloader the sync
// byte reboots the pedal and is acknowledged. StartsInBootloader is entered once at construction
// and acknowledges without entering again.
INSTANTIATE_TEST_SUITE_P(
    Boot, BootloaderOptions,
    ::testing::Values(BootCase{"ApplicationIgnoresSync", false, false, 0, {}},
                      BootCase{"SyncRebootsIntoBootloader", false, true, 1, {0x79}},
                      BootCase{"StartsInBootloader", true, false, 1, {0x79}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marrowen::pedal
