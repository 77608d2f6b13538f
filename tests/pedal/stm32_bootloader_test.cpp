/*
 * Drives Stm32Bootloader directly, over a FlashMemory, by feeding it one byte per 87 µs step of a
 * manual clock. A Recorder keeps each answer with the time it is due. Helpers build the frames:
 * address frames of four bytes plus an XOR check, data frames of length minus one, then the data,
 * then an XOR check, and read requests. Tests cover sync and identification, the full erase,
 * write, read and Go sequence, refused malformed frames, writes only onto erased bytes, page and
 * global erase with their durations, answers held back by a busy flash, and injected NACKs or
 * silence.
 */
#include "pedal/stm32_bootloader.h"

#include <gtest/gtest.h>

#include "pedal/clock.h"

using namespace marrowen::pedal;
using Bytes = std::vector<std::uint8_t>;

namespace {
constexpr std::uint8_t ACK = 0x79, NACK = 0x1F;
// Ten bits at 115200 baud take about 86.8 µs, rounded here to 87.
constexpr std::int64_t kByteUs = 87;  // one byte at 115200 baud 8N1

// Keeping each answer's due time lets tests measure flash delays after the last byte sent.
struct Recorder : ReplySink {
  struct Reply {
    Bytes bytes;
    std::int64_t atUs;
  };
  std::vector<Reply> replies;
  void reply(const Bytes& bytes, std::int64_t atUs) override { replies.push_back({bytes, atUs}); }
};

// 0x08000000 becomes 08 00 00 00 with check byte 08, the XOR of the four.
Bytes addressFrame(std::uint32_t a) {
  Bytes f{std::uint8_t(a >> 24), std::uint8_t(a >> 16), std::uint8_t(a >> 8), std::uint8_t(a)};
  f.push_back(f[0] ^ f[1] ^ f[2] ^ f[3]);
  return f;
}

// The first byte is the length minus one, and the check XORs it with every data byte. So {1, 2}
// becomes 01 01 02 02. Empty data would wrap the length byte to 0xFF.
Bytes dataFrame(const Bytes& data) {
  Bytes f{std::uint8_t(data.size() - 1)};
  std::uint8_t x = f[0];
  for (auto b : data) f.push_back(b), x ^= b;
  f.push_back(x);
  return f;
}

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes patternBytes(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  // i * 13 is cut to a byte, so seed 1 gives 1, 14, 27 and so on.
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(seed + i * 13);
  return b;
}

// Each command byte is followed by its complement; 0x31 and 0xCE XOR to 0xFF.
const Bytes kWrite{0x31, 0xCE}, kRead{0x11, 0xEE}, kErase{0x43, 0xBC}, kGo{0x21, 0xDE};

struct Session {
  ManualClock clock;
  FlashMemory flash;
  Stm32Bootloader boot{flash};
  Recorder out;

  // enter() puts the bootloader in the state where it waits for the sync byte.
  Session() { boot.enter(); }

  // Sends bytes one byte time apart; returns the answer bytes they brought.
  Bytes send(const Bytes& bytes) {
    // Only answers added during this call are collected.
    const std::size_t before = out.replies.size();
    for (std::uint8_t b : bytes) {
      // The clock moves one byte time before each byte, so every byte has its own arrival time.
      clock.advanceUs(kByteUs);
      boot.onByte(b, clock.nowUs(), out);
    }
    Bytes answer;
    for (std::size_t i = before; i < out.replies.size(); ++i)
      answer.insert(answer.end(), out.replies[i].bytes.begin(), out.replies[i].bytes.end());
    return answer;
  }
  // Microseconds from the last byte sent to the last answer.
  std::int64_t lastAnswerDelayUs() { return out.replies.back().atUs - clock.nowUs(); }
  Bytes write(std::uint32_t address, const Bytes& data) {
    return send(joined({kWrite, addressFrame(address), dataFrame(data)}));
  }
  Bytes read(std::uint32_t address, std::size_t n) {
    // The count byte is n minus one followed by its complement, so n must lie from 1 to 256.
    const std::uint8_t count = std::uint8_t(n - 1);
    return send(joined({kRead, addressFrame(address), {count, std::uint8_t(~count)}}));
  }
};
}  // namespace

TEST(Stm32Bootloader, SyncAndIdentification) {
  Session s;
  EXPECT_EQ(s.send({0x00, 0x55, 0xFF}), Bytes{});  // noise before the sync byte
  EXPECT_EQ(s.send({0x7F}), Bytes{ACK});
  EXPECT_EQ(s.send({0x00, 0xFF}), (Bytes{ACK, 7, 0x22, 0x00, 0x01, 0x02, 0x11, 0x21, 0x31, 0x43, ACK}));
  EXPECT_EQ(s.send({0x01, 0xFE}), (Bytes{ACK, 0x22, 0x00, 0x00, ACK}));
  EXPECT_EQ(s.send({0x02, 0xFD}), (Bytes{ACK, 0x01, 0x04, 0x10, ACK}));
  // A second sync byte is the first byte of a command: with another 0x7F the pair is NACKed.
  EXPECT_EQ(s.send({0x7F}), Bytes{});
  EXPECT_EQ(s.send({0x7F}), Bytes{NACK});
  EXPECT_EQ(s.send({0x44, 0xBB}), Bytes{NACK});  // a command it does not offer
}

// The upgrade's own sequence: global erase, chunks, the firmware-number record, read back, Go.
TEST(Stm32Bootloader, WriteAndVerifyRoundTrip) {
  Session s;
  s.send({0x7F});
  EXPECT_EQ(s.send(joined({kErase, {0xFF, 0x00}})), (Bytes{ACK, ACK}));
  const Bytes full = patternBytes(256, 1), last = patternBytes(80, 99);
  EXPECT_EQ(s.write(0x08000000, full), (Bytes{ACK, ACK, ACK}));
  EXPECT_EQ(s.write(0x0800D200, last), (Bytes{ACK, ACK, ACK}));
  EXPECT_FALSE(s.boot.firmwareNumber());
  // The record at 0x0801FC00 is 8 bytes ending in 5, and from then on firmwareNumber() reports 5.
  // The address check F5 is 08^01^FC^00.
  EXPECT_EQ(s.send(joined({kWrite, {0x08, 0x01, 0xFC, 0x00, 0xF5},
                        {0x07, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x02}})),
            (Bytes{ACK, ACK, ACK}));
  EXPECT_EQ(s.boot.firmwareNumber(), 5);

  EXPECT_EQ(s.read(0x08000000, 256), joined({{ACK, ACK, ACK}, full}));
  // Asking for 81 bytes where 80 were written returns one erased 0xFF after them.
  EXPECT_EQ(s.read(0x0800D200, 81), joined({{ACK, ACK, ACK}, last, {0xFF}}));
  EXPECT_EQ(s.read(0x0801FC00, 8), (Bytes{ACK, ACK, ACK, 0, 0, 0, 0, 0, 0, 0, 5}));

  EXPECT_FALSE(s.boot.leftForApplication());
  EXPECT_EQ(s.send(joined({kGo, addressFrame(0x08000000)})), (Bytes{ACK, ACK}));
  EXPECT_TRUE(s.boot.leftForApplication());
  EXPECT_EQ(s.boot.goAddress(), 0x08000000u);
  // After Go, bytes get no answer; enter() then stands for a restart.
  EXPECT_EQ(s.send({0x7F, 0x00, 0xFF}), Bytes{});  // the application has the line now
  s.boot.enter();
  EXPECT_FALSE(s.boot.leftForApplication());
  EXPECT_EQ(s.send({0x7F}), Bytes{ACK});
  EXPECT_EQ(s.boot.firmwareNumber(), 5);  // flash survives the restart
}

// Every malformed frame is NACKed, leaves the flash alone and the bootloader ready.
TEST(Stm32Bootloader, MalformedFramesAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
    Bytes answer;
  };
  const Bytes data = patternBytes(16, 7);
  Bytes badData = dataFrame(data);
  // Flipping one bit of either check byte is enough to make the frame fail.
  badData.back() ^= 0x01;
  Bytes badAddress = addressFrame(0x08000000);
  badAddress.back() ^= 0x80;
  const Case cases[] = {
      {"command complement", {0x31, 0xCF}, {NACK}},
      {"write address checksum", joined({kWrite, badAddress}), {ACK, NACK}},
      {"write address outside flash", joined({kWrite, addressFrame(0x08020000)}), {ACK, NACK}},
      {"write address below flash", joined({kWrite, addressFrame(0x07FFFFFC)}), {ACK, NACK}},
      {"data checksum", joined({kWrite, addressFrame(0x08000000), badData}), {ACK, ACK, NACK}},
      {"write running past the end", joined({kWrite, addressFrame(0x0801FFF8), dataFrame(data)}),
       {ACK, ACK, NACK}},
      {"global erase checksum", joined({kErase, {0xFF, 0x01}}), {ACK, NACK}},
      {"page list checksum", joined({kErase, {0x00, 0x03, 0x02}}), {ACK, NACK}},
      {"page out of range", joined({kErase, {0x00, 0x80, 0x80}}), {ACK, NACK}},
      {"read count complement", joined({kRead, addressFrame(0x08000000), {0x0F, 0xF1}}), {ACK, ACK, NACK}},
      {"read past the end", joined({kRead, addressFrame(0x0801FFF0), {0x1F, 0xE0}}), {ACK, ACK, NACK}},
      {"go address checksum", joined({kGo, badAddress}), {ACK, NACK}},
      {"go to nowhere", joined({kGo, addressFrame(0x40000000)}), {ACK, NACK}},
  };
  // Each case gets a fresh session with a marker written at 0x08000400. Afterwards the first page
  // must still be erased and the marker intact, so no erase or write went through, and the next
  // command must still be acknowledged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.write(0x08000400, {1, 2, 3, 4});  // before sync: ignored
    s.send({0x7F});
    EXPECT_EQ(s.write(0x08000400, {1, 2, 3, 4}), (Bytes{ACK, ACK, ACK}));
    EXPECT_EQ(s.send(c.bytes), c.answer);
    EXPECT_TRUE(s.flash.erased(0x08000000, 0x400));
    EXPECT_EQ(s.flash.at(0x08000400), 1);  // no erase went through
    EXPECT_FALSE(s.boot.leftForApplication());
    EXPECT_EQ(s.send({0x02, 0xFD}).front(), ACK);  // ready for the next command
  }
}

TEST(Stm32Bootloader, ProgramsOnlyErasedBytes) {
  Session s;
  s.send({0x7F});
  EXPECT_EQ(s.write(0x08000100, {0xA0, 0xA1, 0xA2, 0xA3}), (Bytes{ACK, ACK, ACK}));
  // Overlapping the programmed bytes: refused whole, even its erased part.
  EXPECT_EQ(s.write(0x08000102, {0, 0, 0, 0}), (Bytes{ACK, ACK, NACK}));
  EXPECT_EQ(s.read(0x08000100, 8), (Bytes{ACK, ACK, ACK, 0xA0, 0xA1, 0xA2, 0xA3, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Next to them, and a single byte, are fine.
  EXPECT_EQ(s.write(0x08000104, {0x0B}), (Bytes{ACK, ACK, ACK}));
  EXPECT_EQ(s.flash.at(0x08000104), 0x0B);
}

TEST(Stm32Bootloader, EraseByPagesAndGlobally) {
  Session s;
  s.send({0x7F});
  // Pages are 1024 bytes apart. The page-erase frame is the count minus one, then the page
  // numbers, then the XOR: 01 01 03 gives check 03.
  for (std::uint32_t page = 0; page < 4; ++page) s.write(0x08000000 + page * 1024, {0x11, 0x22});
  s.write(0x0801FC00, {0, 0, 0, 0, 0, 0, 0, 6});
  ASSERT_EQ(s.boot.firmwareNumber(), 6);

  EXPECT_EQ(s.send(joined({kErase, {0x01, 0x01, 0x03, 0x03}})), (Bytes{ACK, ACK}));  // pages 1, 3
  const std::int64_t twoPages = s.lastAnswerDelayUs();
  EXPECT_EQ(s.flash.at(0x08000000), 0x11);
  EXPECT_EQ(s.flash.at(0x08000400), 0xFF);
  EXPECT_EQ(s.flash.at(0x08000800), 0x11);
  EXPECT_EQ(s.flash.at(0x08000C00), 0xFF);
  // The firmware record sits in a page the list leaves alone, so it survives; the global erase
  // then clears it.
  EXPECT_EQ(s.boot.firmwareNumber(), 6);

  EXPECT_EQ(s.send(joined({kErase, {0xFF, 0x00}})), (Bytes{ACK, ACK}));
  const std::int64_t global = s.lastAnswerDelayUs();
  EXPECT_TRUE(s.flash.erased(FlashMemory::kBase, FlashMemory::kSize));
  EXPECT_FALSE(s.boot.firmwareNumber());
  // A page takes tens of milliseconds, the whole chip seconds (well below 35 s).
  EXPECT_GE(twoPages, 2 * 20000);
  EXPECT_LE(twoPages, 2 * 40000);
  EXPECT_GT(global, 1000000);
  EXPECT_LT(global, 35000000);
}

// Answers leave only once the flash is done; the next answer waits for a busy chip.
TEST(Stm32Bootloader, AnswersWaitForTheFlash) {
  Session s;
  s.send({0x7F});
  // The sync answer leaves almost at once, while a 256-byte write keeps its answer back for
  // milliseconds.
  EXPECT_LT(s.lastAnswerDelayUs(), 100);
  s.write(0x08000000, patternBytes(4, 0));
  const std::int64_t small = s.lastAnswerDelayUs();
  s.write(0x08000100, patternBytes(256, 0));
  const std::int64_t full = s.lastAnswerDelayUs();
  EXPECT_GT(full, small);
  EXPECT_GT(full, 1000);    // 64 words take milliseconds
  EXPECT_LT(full, 100000);  // far within a one-second budget
  s.send(joined({kErase, {0xFF, 0x00}}));
  const std::int64_t eraseDone = s.out.replies.back().atUs;
  // This command arrives while the global erase is still running, so its answer is due after the
  // erase answer.
  s.send({0x02, 0xFD});  // sent while the chip is still erasing
  EXPECT_GT(s.out.replies.back().atUs, eraseDone);
}

TEST(Stm32Bootloader, InjectedFaults) {
  {
    SCOPED_TRACE("NACK at the third data frame");
    Session s;
    // The third data frame is NACKed and its 256 bytes at 0x08000200 stay erased, while the fourth
    // write still lands, with seed 3 at 0x08000300.
    s.boot.faults().nackStep = BootloaderStep::WriteData;
    s.boot.faults().nackOccurrence = 3;
    s.send({0x7F});
    Bytes answers;
    for (std::uint32_t i = 0; i < 4; ++i) {
      const Bytes a = s.write(0x08000000 + 256 * i, patternBytes(256, std::uint8_t(i)));
      answers.push_back(a.back());
    }
    EXPECT_EQ(answers, (Bytes{ACK, ACK, NACK, ACK}));
    EXPECT_TRUE(s.flash.erased(0x08000200, 256));
    EXPECT_EQ(s.flash.at(0x08000300), 3);
  }
  {
    SCOPED_TRACE("NACK at the erase");
    Session s;
    s.boot.faults().nackStep = BootloaderStep::Erase;
    s.send({0x7F});
    s.write(0x08000000, {1});
    EXPECT_EQ(s.send(joined({kErase, {0xFF, 0x00}})), (Bytes{ACK, NACK}));
    EXPECT_EQ(s.flash.at(0x08000000), 1);
  }
  {
    SCOPED_TRACE("NACK at the sync");
    Session s;
    s.boot.faults().nackStep = BootloaderStep::Sync;
    EXPECT_EQ(s.send({0x7F}), Bytes{NACK});
    EXPECT_EQ(s.send({0x7F}), Bytes{ACK});
  }
  {
    SCOPED_TRACE("silent after two commands");
    Session s;
    // The Get ID command (5 bytes) and the first write are answered; from then on nothing is, not
    // even the sync byte, and the second write leaves its bytes erased.
    s.boot.faults().silentAfterCommands = 2;
    s.send({0x7F});
    EXPECT_EQ(s.send({0x02, 0xFD}).size(), 5u);
    EXPECT_EQ(s.write(0x08000000, {1, 2}), (Bytes{ACK, ACK, ACK}));
    EXPECT_EQ(s.write(0x08000100, {1, 2}), Bytes{});
    EXPECT_EQ(s.send({0x7F, 0x02, 0xFD}), Bytes{});
    EXPECT_TRUE(s.flash.erased(0x08000100, 2));
  }
}
