/*
 * Drives BootloaderClient against an emulated STM32 bootloader on a manual clock. EmulatedPort is
 * both the client's BootloaderPort and the bootloader's ReplySink: each byte the client writes
 * gets a wire time and goes to Stm32Bootloader, and the bootloader's replies are queued with their
 * arrival times, which waitReplyByte hands out by moving the clock forward. Rig ties a port, a
 * BootloaderClient and the client's log lines together, with helpers that count log lines and byte
 * patterns in what was sent. Before the client runs, fields on the port and the bootloader's
 * faults() can make writes fail, garble a reply byte or leave a command unanswered.
 */
#include "link/bootloader_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>

#include "pedal/clock.h"
#include "pedal/stm32_bootloader.h"

using namespace marrowen;
using Bytes = std::vector<std::uint8_t>;

namespace {
// 8N1 framing sends 10 bits per byte, so one byte takes 10/115200 s, about 86.8 µs, rounded up to
// 87.
constexpr std::int64_t kByteUs = 87;  // one byte at 115200 baud 8N1

// A missing file gives an empty vector, which the size assertions that follow then catch.
Bytes carriedImage(const char* name) {
  std::ifstream in(std::string(MARROWEN_SOURCE_DIR) + "/resources/firmware/" + name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The emulated bootloader behind a wire of 115200 baud, on a manual clock.
class EmulatedPort final : public BootloaderPort, public pedal::ReplySink {
 public:
  // Performs the handshake before any client call and keeps its answer (0 if none comes within
  // 1000 ms), then clears sent so later checks see only the client's own bytes.
  explicit EmulatedPort(pedal::FlashTiming timing = {}) : flash(timing) {
    boot.enter();
    writeByte(0x7F);  // Connect's handshake
    answers.push_back(waitReplyByte(1000).value_or(0));
    sent.clear();
  }

  // Each byte starts when both the clock and the previous byte allow and lands 87 µs later, and
  // the bootloader sees it at that time. Three bytes written at t=0 land at 87, 174 and 261 µs. A
  // non-negative failWritesAfter refuses once that many bytes are in sent, even partway through
  // one call.
  bool writeBytes(const std::uint8_t* data, std::size_t count) override {
    largestWrite = std::max(largestWrite, count);
    for (std::size_t i = 0; i < count; ++i) {
      if (failWritesAfter >= 0 && static_cast<long>(sent.size()) >= failWritesAfter) return false;
      toDeviceFreeUs_ = std::max(clock.nowUs(), toDeviceFreeUs_) + kByteUs;
      sent.push_back(data[i]);
      boot.onByte(data[i], toDeviceFreeUs_, *this);
    }
    return true;
  }
  // Reply bytes are spaced the same way from atUs. garbleReply counts across every reply, the
  // handshake's included.
  void reply(const Bytes& bytes, std::int64_t atUs) override {
    for (std::uint8_t b : bytes) {
      toHostFreeUs_ = std::max(atUs, toHostFreeUs_) + kByteUs;
      if (++repliesSent == garbleReply) b = 0x00;
      toHost_.push_back({b, toHostFreeUs_});
    }
  }
  // duringWait runs first so a test can re-enter the client mid-transfer. On timeout the clock
  // jumps to the deadline, so waiting costs the whole budget in emulated time; otherwise it moves
  // to the byte's arrival and never goes back.
  std::optional<std::uint8_t> waitReplyByte(int budgetMs) override {
    if (duringWait) duringWait();
    const std::int64_t deadline = clock.nowUs() + budgetMs * 1000LL;
    if (toHost_.empty() || toHost_.front().second > deadline) {
      clock.advanceUs(deadline - clock.nowUs());
      return std::nullopt;
    }
    clock.advanceUs(std::max<std::int64_t>(0, toHost_.front().second - clock.nowUs()));
    const std::uint8_t b = toHost_.front().first;
    toHost_.pop_front();
    return b;
  }
  void sleepMs(int ms) override { clock.advanceMs(ms); }
  void pauseUs(int us) override {
    pauses.push_back({sent.size(), us});
    clock.advanceUs(us);
  }

  pedal::ManualClock clock;
  pedal::FlashMemory flash;
  pedal::Stm32Bootloader boot{flash};
  Bytes sent;
  std::vector<std::pair<std::size_t, int>> pauses;  // bytes sent before each pause, its length
  Bytes answers;
  std::size_t largestWrite = 0;
  // Negative means writes never fail.
  long failWritesAfter = -1;
  long garbleReply = -1;  // this reply byte (1-based, handshake included) arrives as 0x00
  long repliesSent = 0;
  std::function<void()> duringWait;

 private:
  std::deque<std::pair<std::uint8_t, std::int64_t>> toHost_;
  std::int64_t toDeviceFreeUs_ = 0;
  std::int64_t toHostFreeUs_ = 0;
};

struct LogLine {
  std::string text;
  bool scroll;
};

struct Rig {
  explicit Rig(pedal::FlashTiming timing = {}) : port(timing) {}
  EmulatedPort port;
  std::vector<LogLine> log;
  BootloaderClient client{port, [this](std::string_view l, bool s) { log.push_back({std::string(l), s}); }};

  bool logged(const std::string& line) const {
    return std::any_of(log.begin(), log.end(), [&](const LogLine& l) { return l.text == line; });
  }
  long logCount(const std::string& line) const {
    return std::count_if(log.begin(), log.end(), [&](const LogLine& l) { return l.text == line; });
  }
  // Overlapping matches are counted too, because each search resumes one byte past the start of
  // the last match.
  long count(const Bytes& pattern) const {
    long n = 0;
    for (auto it = port.sent.begin(); (it = std::search(it, port.sent.end(), pattern.begin(),
                                                         pattern.end())) != port.sent.end(); ++it)
      ++n;
    return n;
  }
};
}  // namespace

// 53840 bytes in 256-byte chunks make 210 full chunks (53760 bytes) and an 80-byte last one, so
// 211 chunks; the firmware-number record adds a 212th write.
TEST(BootloaderClient, UpgradesTheEmulatedPedal) {
  const Bytes image = carriedImage("FIRMWARE_5");
  ASSERT_EQ(image.size(), 53840u);
  Rig rig;
  ASSERT_EQ(rig.port.answers, Bytes{0x79});
  std::vector<std::pair<int, int>> progress;
  const BootloaderResult written =
      rig.client.writeFirmware(image, 5, [&](int v, int m) { progress.emplace_back(v, m); });
  ASSERT_TRUE(written.ok) << written.failure;
  ASSERT_TRUE(rig.client.sendGoCommand().ok);

  EXPECT_EQ(rig.port.flash.read(0x08000000, image.size()), image);
  EXPECT_EQ(rig.port.boot.firmwareNumber(), 5);
  EXPECT_TRUE(rig.port.boot.leftForApplication());
  EXPECT_EQ(rig.port.boot.goAddress(), 0x08000000u);
  EXPECT_EQ(rig.port.largestWrite, 1u);  // every byte goes out alone
  EXPECT_EQ(rig.logCount("SEND WRITE COMMAND"), 212);  // 211 chunks and the record
  // 0x0800D200 is the base plus 210 × 256; the address checksum is 08^00^D2^00 = DA, and N is 0x4F
  // = 80 − 1.
  EXPECT_EQ(rig.count({0x08, 0x00, 0xD2, 0x00, 0xDA, 0x4F}), 1);  // last chunk: 80 bytes
  // The record goes to 0x0801FC00 (checksum F5): N = 7 for eight bytes, seven zeros and the
  // firmware number 5, with checksum 07^05 = 02.
  EXPECT_EQ(rig.count({0x08, 0x01, 0xFC, 0x00, 0xF5, 0x07, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x02}), 1);
  // Progress comes once before the first chunk and once after each of the 211 chunks.
  ASSERT_EQ(progress.size(), 212u);
  EXPECT_EQ(progress.front(), std::make_pair(0, 211));
  EXPECT_EQ(progress.back(), std::make_pair(211, 211));

  for (const char* line : {"num of chunks: 210", "num of bytes last chunk: 80", "Start Erase Command",
                           "Start Write Command", "SEND WRITE COMMAND", "Address: 0800D200",
                           "address checksum: DA", "N_byte: 4F", "chunk size: 80", "chunk 210 size: 80",
                           "SEND GO COMMAND", "received: 79", "ACK"})
    EXPECT_TRUE(rig.logged(line)) << line;
  EXPECT_FALSE(rig.logged("NOT ACK"));
}

// The wire order of one whole small upgrade, pauses included.
TEST(BootloaderClient, SendsTheProtocolsBytesInOrder) {
  Rig rig;
  const Bytes image{0xA1, 0xA2, 0xA3, 0xA4};
  ASSERT_TRUE(rig.client.writeFirmware(image, 6).ok);
  ASSERT_TRUE(rig.client.sendGoCommand().ok);
  // Each command byte is followed by its complement. The address frame ends with the XOR of its
  // four bytes, N is the byte count minus one, and the data checksum XORs N with the data. Here
  // the record ends with firmware number 6 and checksum 07^06 = 01.
  const Bytes expected{0x43, 0xBC, 0xFF, 0x00,                                   // global erase
                       0x31, 0xCE, 0x08, 0x00, 0x00, 0x00, 0x08,                 // write at base
                       0x03, 0xA1, 0xA2, 0xA3, 0xA4, 0x03 ^ 0xA1 ^ 0xA2 ^ 0xA3 ^ 0xA4,
                       0x31, 0xCE, 0x08, 0x01, 0xFC, 0x00, 0xF5,                 // the record
                       0x07, 0, 0, 0, 0, 0, 0, 0, 0x06, 0x01,
                       0x21, 0xDE, 0x08, 0x00, 0x00, 0x00, 0x08};                // Go
  EXPECT_EQ(rig.port.sent, expected);
  EXPECT_EQ(rig.port.boot.firmwareNumber(), 6);
}

// Data bytes go one at a time; their pauses are taken ten bytes' worth at once, and a
// block's last ones before its checksum.
TEST(BootloaderClient, DataBytePausesAreGatheredAndAllTakenBeforeTheChecksum) {
  Rig rig;
  Bytes image(25);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(0x40 + i);
  ASSERT_TRUE(rig.client.writeImage(rig.client.splitImage(image)).ok);
  EXPECT_EQ(rig.port.largestWrite, 1u);
  // The write command (2 bytes), the address with its checksum (5) and N (1) come first, so data
  // starts at index 8.
  const std::size_t firstData = 2 + 5 + 1;  // write command, address frame, N byte
  std::vector<std::pair<std::size_t, int>> dataPauses;
  for (const auto& [at, us] : rig.port.pauses)
    if (at > firstData && at <= firstData + image.size()) dataPauses.push_back({at - firstData, us});
  // 500 µs gathered over ten bytes is 50 µs a byte, so the last five bytes owe 250 µs, all taken
  // before the checksum goes out.
  const std::vector<std::pair<std::size_t, int>> expected{{10, 500}, {20, 500}, {25, 250}};
  EXPECT_EQ(dataPauses, expected);
  EXPECT_EQ(rig.port.sent[firstData + image.size()], dataChecksum(image));
}

// Any answer but ACK stops the upgrade at once: nothing more is sent, Go least of all.
TEST(BootloaderClient, StopsAtTheFirstBadAnswer) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> arrange;
    std::string failure;
    long writeCommands;  // Write Memory commands sent before the stop
  };
  // Reply six is chunk 1's data ACK: one for the handshake, two for the erase command and erase
  // code, then chunk 1's command, address and data. The link failure comes after 4 erase bytes, 7
  // for the command and address frame, and ten data bytes.
  const Case cases[] = {
      {"NACK to the erase",
       [](Rig& r) { r.port.boot.faults().nackStep = pedal::BootloaderStep::Erase; },
       "The bootloader answered NOT ACK (1F) to the global erase.", 0},
      {"NACK to the third block",
       [](Rig& r) {
         r.port.boot.faults().nackStep = pedal::BootloaderStep::WriteData;
         r.port.boot.faults().nackOccurrence = 3;
       },
       "The bootloader answered NOT ACK (1F) to the data of chunk 3 of 4 (0x08000200).", 3},
      {"NACK to an address",
       [](Rig& r) {
         r.port.boot.faults().nackStep = pedal::BootloaderStep::WriteAddress;
         r.port.boot.faults().nackOccurrence = 2;
       },
       "The bootloader answered NOT ACK (1F) to the address of chunk 2 of 4 (0x08000100).", 2},
      {"silence after the second command",
       [](Rig& r) { r.port.boot.faults().silentAfterCommands = 2; },
       "The bootloader did not answer the write command for chunk 2 of 4 (0x08000100) within 1000 ms.",
       2},
      {"an unexpected byte",
       [](Rig& r) { r.port.garbleReply = 1 + 2 + 3; },  // handshake, erase, chunk 1's checksum
       "The bootloader answered 00 instead of ACK to the data of chunk 1 of 4 (0x08000000).", 1},
      {"the link fails",
       [](Rig& r) { r.port.failWritesAfter = 4 + 7 + 10; },
       "The link to the pedal failed while sending the data of chunk 1 of 4 (0x08000000).", 1},
  };
  // 1000 bytes form four chunks at offsets 0x000, 0x100, 0x200 and 0x300, the addresses named in
  // the expected messages.
  Bytes image(1000);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    c.arrange(rig);
    const BootloaderResult result = rig.client.writeFirmware(image, 5);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(rig.logCount("SEND WRITE COMMAND"), c.writeCommands);
    // The firmware number stays unset because the record is never written.
    EXPECT_FALSE(rig.port.boot.firmwareNumber());
    EXPECT_EQ(rig.logCount("SEND GO COMMAND"), 0);
    EXPECT_FALSE(rig.port.boot.leftForApplication());
  }
}

// The NACK comes to the erase command itself, so the received byte is logged, then "NOT ACK"
// without the scroll flag.
TEST(BootloaderClient, NackIsLogged) {
  Rig rig;
  rig.port.boot.faults().nackStep = pedal::BootloaderStep::Command;
  EXPECT_FALSE(rig.client.eraseFlash().ok);
  ASSERT_GE(rig.log.size(), 3u);
  EXPECT_EQ(rig.log[rig.log.size() - 2].text, "received: 1F");
  EXPECT_EQ(rig.log.back().text, "NOT ACK");
  EXPECT_FALSE(rig.log.back().scroll);
  EXPECT_EQ(rig.port.sent, (Bytes{0x43, 0xBC}));  // the erase code never followed
}

// The global erase may take seconds; it gets up to 35 s and no more.
TEST(BootloaderClient, GlobalEraseBudget) {
  struct Case {
    std::int64_t pageEraseUs;
    bool ok;
  };
  // Over 128 pages, 22 ms and 250 ms a page finish in 2.8 s and 32 s, inside the 35 s budget,
  // while 400 ms a page needs 51.2 s. The 60 s cap keeps the emulation from ending the erase
  // early.
  for (const Case& c : {Case{22000, true}, Case{250000, true}, Case{400000, false}}) {
    SCOPED_TRACE(c.pageEraseUs);
    pedal::FlashTiming timing;
    timing.pageEraseUs = c.pageEraseUs;
    timing.massEraseCapUs = 60000000;  // 128 pages: 2.8 s, 32 s, 51 s
    Rig rig(timing);
    const std::int64_t start = rig.port.clock.nowUs();
    const BootloaderResult result = rig.client.eraseFlash();
    EXPECT_EQ(result.ok, c.ok) << result.failure;
    // Even the refused case must give up within 35 s, with 100 ms of slack.
    EXPECT_LE(rig.port.clock.nowUs() - start, 35100000);
  }
}

TEST(BootloaderClient, RefusesImagesThatDoNotFit) {
  // The record sits 0x1FC00 = 130048 bytes past the base, so 130049 bytes would reach into it; an
  // empty image is refused as well.
  for (std::size_t size : {std::size_t{0}, std::size_t{130049}, std::size_t{131072}}) {
    SCOPED_TRACE(size);
    Rig rig;
    const BootloaderResult result = rig.client.writeFirmware(Bytes(size, 0x55), 5);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.failure.empty());
    EXPECT_TRUE(rig.port.sent.empty());  // not even the erase
  }
}

// A second start from a window event while a reply is awaited must not interleave bytes.
TEST(BootloaderClient, RefusesASecondStartWhileBusy) {
  Rig rig;
  std::vector<BootloaderResult> nested;
  // Starts an erase from inside the first reply wait, as a window event handled during that wait
  // would; it is tried only once.
  rig.port.duringWait = [&] {
    if (nested.empty()) nested.push_back(rig.client.eraseFlash());
  };
  EXPECT_TRUE(rig.client.writeFirmware(Bytes(300, 0x11), 5).ok);
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_FALSE(nested[0].ok);
  // Only one erase command went out, so the nested start sent nothing. Afterwards busy is cleared
  // and Go still works.
  EXPECT_EQ(rig.count({0x43, 0xBC}), 1);
  EXPECT_FALSE(rig.client.busy());
  EXPECT_TRUE(rig.client.sendGoCommand().ok);
}
