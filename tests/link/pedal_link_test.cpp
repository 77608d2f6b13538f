/*
 * Tests how PedalLink reads replies over a scripted device on the emulated driver and a manual
 * clock. The device answers a given request with pieces of text, each sent after a delay counted
 * from the request; the pieces are decimal entries, each ending in CR LF. readDspReply turns these
 * entries into replyBytes and logs a count plus one hex line per byte, while readBootloaderByte
 * and readReplyText return raw answers. Further tests cover the pauses while waiting, the time
 * limits, cancelling, unplugging mid-exchange, and the Exchange guard that lets only one command
 * hold the link.
 */
#include "link/pedal_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "link/emulated_driver.h"
#include "scripted_device.h"
#include "link_rig.h"

namespace marrowen {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The two-byte request that the scripted device is told to answer in most tests.
const Bytes kState = {0x02, 0x00};

class PedalLinkTest : public ::testing::Test, protected test::LinkRig {
 protected:
  std::shared_ptr<test::ScriptedDevice> device =
      std::make_shared<test::ScriptedDevice>(clock, /*timed=*/true);

  // Every test starts with the transport opened on MK3-0001 and configured, so reads and writes go
  // straight to the device.
  void SetUp() override {
    driver.addDevice(device, "MK3-0001");
    ASSERT_TRUE(transport.open("MK3-0001"));
    transport.configure();
  }
  // Sends the state request the way the readout does and reads the reply.
  ReplyResult request() {
    // The 200 ms sleep counts toward the timings measured below: the silence test's 2200 ms
    // minimum is this sleep plus the 2-second reply limit.
    transport.purgeTransmit();
    transport.write(kState);
    host.sleepMs(200);
    return link.readDspReply();
  }
  // Lets bytes in flight reach the device.
  void settle() {
    clock.advanceMs(5);
    device->hostQueued();
  }
  // Log lines from index from to the end, for checks that ignore earlier exchanges.
  std::vector<std::string> logSince(std::size_t from) const {
    return {host.logLines.begin() + static_cast<long>(from), host.logLines.end()};
  }
};

// The piece delays are in microseconds, so the pieces come at 2, 17 and 40 ms. The six entries
// decode to 6, 0, 8, 1, 2 and 255, and 255 is logged as FF. The transmit queue is empty
// afterwards.
TEST_F(PedalLinkTest, ReplyInThreePiecesDecodesWhole) {
  // Delays from the request; the gaps between pieces are longer than a read pause, so
  // the reply arrives over several reads.
  device->on(kState, {{"6\r\n0\r\n8\r\n", 2000}, {"1\r\n2\r\n", 17000}, {"255\r\n", 40000}});
  EXPECT_EQ(request(), ReplyResult::Ok);
  EXPECT_EQ(link.replyBytes, (Bytes{6, 0, 8, 1, 2, 255}));
  EXPECT_EQ(host.logLines, (std::vector<std::string>{"num of bytes received: 6", "0:    06", "1:    00",
                                                      "2:    08", "3:    01", "4:    02", "5:    FF"}));
  EXPECT_TRUE(link.failureText().empty());
  std::uint32_t queued = 1;
  transport.queued(queued);
  EXPECT_EQ(queued, 0u);
}

// Before any byte arrives the wait polls with 1 ms sleeps, and once reading starts every pause is
// 10 ms, so the sleeps split cleanly at the first 10.
TEST_F(PedalLinkTest, ReadsPauseTenMillisecondsAndPollsOne) {
  device->on(kState, {{"7\r\n", 3000}});
  host.sleeps.clear();
  transport.write(kState);
  EXPECT_EQ(link.readDspReply(), ReplyResult::Ok);
  ASSERT_FALSE(host.sleeps.empty());
  const auto firstRead = std::find(host.sleeps.begin(), host.sleeps.end(), 10);
  EXPECT_TRUE(std::all_of(host.sleeps.begin(), firstRead, [](int ms) { return ms == 1; }));
  EXPECT_TRUE(std::all_of(firstRead, host.sleeps.end(), [](int ms) { return ms == 10; }));
}

// A 100-entry reply followed by a one-entry reply must give just {5}: the second reply replaces
// replyBytes rather than overwriting only its first entry.
TEST_F(PedalLinkTest, BytesOfAnEarlierLongerReplyAddNothing) {
  std::string longReply;
  for (int i = 0; i < 100; ++i) longReply += "13\r\n";
  device->on(kState, {{longReply, 2000}});
  device->on({0x0C}, {{"5\r\n", 2000}});
  EXPECT_EQ(request(), ReplyResult::Ok);
  EXPECT_EQ(link.replyBytes.size(), 100u);
  transport.write(Bytes{0x0C});
  EXPECT_EQ(link.readDspReply(), ReplyResult::Ok);
  EXPECT_EQ(link.replyBytes, Bytes{5});
}

// Entries of up to five characters, such as "255\r\n", make the text longer than kLinkBufferSize,
// so it has to be gathered over several buffer loads. An EEPROM read from address 0 makes the last
// line read 16383.
TEST_F(PedalLinkTest, ReplyLongerThanTheReceiveBufferDecodesWhole) {
  std::string reply;
  for (int i = 0; i < 16384; ++i) reply += std::to_string(i % 256) + "\r\n";
  ASSERT_GT(reply.size(), kLinkBufferSize);
  device->on(kState, {{reply, 2000}});
  link.eepromReadActive = true;
  link.eepromStartAddress = 0;
  EXPECT_EQ(request(), ReplyResult::Ok);
  ASSERT_EQ(link.replyBytes.size(), 16384u);
  for (std::size_t i = 0; i < link.replyBytes.size(); ++i) ASSERT_EQ(link.replyBytes[i], i % 256);
  EXPECT_EQ(host.logLines.front(), "num of bytes received: 16384");
  EXPECT_EQ(host.logLines.back(), "16383:    FF");
}

// Text with no CR decodes to zero entries: the log says 0 bytes and the result is still Ok, while
// replyBytes keeps {9, 4} from the reply before and lists it again.
TEST_F(PedalLinkTest, ReplyWithoutCrKeepsOldEntries) {
  device->on(kState, {{"9\r\n4\r\n", 2000}});
  EXPECT_EQ(request(), ReplyResult::Ok);
  device->on({0x0C}, {{"123", 2000}});
  const std::size_t from = host.logLines.size();
  transport.write(Bytes{0x0C});
  EXPECT_EQ(link.readDspReply(), ReplyResult::Ok);
  EXPECT_EQ(link.replyBytes, (Bytes{9, 4}));
  EXPECT_EQ(logSince(from),
            (std::vector<std::string>{"num of bytes received: 0", "0:    09", "1:    04"}));
}

// With an EEPROM read active, the index labels count from eepromStartAddress, so the two bytes are
// logged as 100 and 101.
TEST_F(PedalLinkTest, EepromReadListsAddressesFromTheStart) {
  device->on(kState, {{"1\r\n2\r\n", 2000}});
  link.eepromReadActive = true;
  link.eepromStartAddress = 100;
  EXPECT_EQ(request(), ReplyResult::Ok);
  EXPECT_EQ(host.logLines,
            (std::vector<std::string>{"num of bytes received: 2", "100:    01", "101:    02"}));
}

// With no answer at all, the result is Timeout after the 200 ms sleep plus the 2000 ms limit, at
// most 10 ms later. The bound of 2002 event rounds allows about one round per polled millisecond.
TEST_F(PedalLinkTest, SilenceTimesOutWithOneMessageAndKeepsReplyBytes) {
  link.replyBytes = {1, 2, 3};
  const std::int64_t start = host.nowMs();
  EXPECT_EQ(request(), ReplyResult::Timeout);
  EXPECT_EQ(link.failureText(), "The pedal did not answer within 2 seconds. Check the USB cable "
                                     "and that the pedal is powered, then try again.");
  EXPECT_EQ(link.replyBytes, (Bytes{1, 2, 3}));
  EXPECT_TRUE(host.logLines.empty());
  EXPECT_GE(host.nowMs() - start, 2200);
  EXPECT_LE(host.nowMs() - start, 2210);
  // The wait sleeps between polls rather than spinning.
  EXPECT_LE(host.eventRounds, 2002);
}

// applicationReplyLimitMs shortens the DSP wait to exactly 500 ms; the bootloader read has its own
// 3-second limit and text, and a timed-out read leaves the caller's byte at 0x55.
TEST_F(PedalLinkTest, LimitIsSettableAndBootloaderHasItsOwn) {
  link.applicationReplyLimitMs = 500;
  const std::int64_t start = host.nowMs();
  EXPECT_EQ(link.readDspReply(), ReplyResult::Timeout);
  EXPECT_EQ(host.nowMs() - start, 500);
  std::uint8_t byte = 0x55;
  EXPECT_EQ(link.readBootloaderByte(byte, link.bootloaderReplyLimitMs), ReplyResult::Timeout);
  EXPECT_EQ(byte, 0x55);
  EXPECT_EQ(link.failureText(),
            "The pedal's bootloader did not answer within 3 seconds. Check the USB cable and that "
            "the pedal is in upgrade mode, then try again.");
}

// Unplugging at 300 ms gives LinkFailed with only the driver's message, leaves replyBytes at {7}
// and leaves the link no longer waiting.
TEST_F(PedalLinkTest, UnplugDuringWaitAbandonsWithTheDriverMessageOnly) {
  link.replyBytes = {7};
  host.onEvents = [&] {
    if (host.nowMs() >= 300) device->unplug();
  };
  EXPECT_EQ(request(), ReplyResult::LinkFailed);
  EXPECT_EQ(link.failureText(), "The connection to the pedal failed: the USB link reported an error.\n\nCheck the USB cable, then choose Disconnect, Scan and Connect.");
  EXPECT_EQ(link.replyBytes, Bytes{7});
  EXPECT_FALSE(link.waiting());
}

TEST_F(PedalLinkTest, UnplugInTheMiddleOfAReplyKeepsReplyBytes) {
  link.replyBytes = {7};
  device->on(kState, {{"10\r\n20\r\n30\r\n", 2000}});
  // Six bytes is "10\r\n" plus "20", so the link drops in the middle of the second entry.
  device->faults().unplugAfterBytesSent = 6;
  EXPECT_EQ(request(), ReplyResult::LinkFailed);
  EXPECT_EQ(link.failureText(), "The connection to the pedal failed: the USB link reported an error.\n\nCheck the USB cable, then choose Disconnect, Scan and Connect.");
  EXPECT_EQ(link.replyBytes, Bytes{7});
}

// Cancelling at 250 ms ends the wait as Cancelled with no failure text and before 260 ms.
TEST_F(PedalLinkTest, CancelEndsTheWaitSilently) {
  host.onEvents = [&] {
    if (host.nowMs() >= 250) link.cancelWait();
  };
  EXPECT_EQ(request(), ReplyResult::Cancelled);
  EXPECT_TRUE(link.failureText().empty());
  EXPECT_LT(host.nowMs(), 260);
  // A cancel outside a wait does not linger into the next one.
  host.onEvents = nullptr;
  link.cancelWait();
  device->on(kState, {{"3\r\n", 2000}});
  EXPECT_EQ(request(), ReplyResult::Ok);
  EXPECT_EQ(link.replyBytes, Bytes{3});
}

// A non-digit entry fails the whole reply with BadReply, leaves replyBytes at {7}, and the failure
// text quotes the entry as '1B'.
TEST_F(PedalLinkTest, NonDigitValueIsToldAndLeavesReplyBytes) {
  link.replyBytes = {7};
  device->on(kState, {{"6\r\n1;\r\n5\r\n", 2000}});
  EXPECT_EQ(request(), ReplyResult::BadReply);
  EXPECT_EQ(link.failureText(), "'1B' is not a valid integer value");
  EXPECT_EQ(link.replyBytes, Bytes{7});
  // The rest of the bad reply does not spill into the next exchange.
  std::uint32_t queued = 1;
  transport.queued(queued);
  EXPECT_EQ(queued, 0u);
}

// Only the first byte of a three-byte answer is returned, and the bootloader read polls only with
// 1 ms sleeps.
TEST_F(PedalLinkTest, BootloaderAnswerIsItsFirstByte) {
  device->on({0x7F}, {{"\x79\x1F\x33", 1000}});
  transport.write(Bytes{0x7F});
  host.sleeps.clear();
  std::uint8_t byte = 0;
  EXPECT_EQ(link.readBootloaderByte(byte, 3000), ReplyResult::Ok);
  EXPECT_EQ(byte, 0x79);
  EXPECT_TRUE(std::all_of(host.sleeps.begin(), host.sleeps.end(), [](int ms) { return ms == 1; }));
  EXPECT_EQ(host.logLines.back().rfind("num of bytes received: ", 0), 0u);
}

// readReplyText joins the pieces into raw text, logs one 17-byte count and no hex lines, and
// sleeps 100 ms at least once while reading.
TEST_F(PedalLinkTest, ReplyTextOutsideBootloaderIsTheReplyItself) {
  device->on({0x0D}, {{"Upload ", 5000}, {"complete\r\n", 20000}});
  transport.write(Bytes{0x0D});
  host.sleeps.clear();
  std::string text;
  EXPECT_EQ(link.readReplyText(text), ReplyResult::Ok);
  EXPECT_EQ(text, "Upload complete\r\n");
  EXPECT_EQ(host.logLines, std::vector<std::string>{"num of bytes received: 17"});
  EXPECT_NE(std::find(host.sleeps.begin(), host.sleeps.end(), 100), host.sleeps.end());
}

// While first holds the link, every Exchange tried from the event hook converts to false; the
// 50000 µs delay keeps the hook running for many rounds. busy stays true afterwards because first
// is still alive.
TEST_F(PedalLinkTest, ExchangeKeepsASecondCommandOut) {
  PedalLink::Exchange first(link);
  ASSERT_TRUE(first);
  EXPECT_TRUE(link.busy());
  bool secondGotIn = true;
  device->on(kState, {{"1\r\n", 50000}});
  host.onEvents = [&] {
    // A click on another command while the reply is awaited.
    PedalLink::Exchange second(link);
    secondGotIn = secondGotIn && static_cast<bool>(second);
  };
  EXPECT_EQ(request(), ReplyResult::Ok);
  EXPECT_FALSE(secondGotIn);
  EXPECT_TRUE(link.busy());
}

// An Exchange gives up the link when it is destroyed, so the next one succeeds.
TEST(PedalLinkExchange, ReleasedWhenTheCommandEnds) {
  pedal::ManualClock clock;
  test::VirtualHost host{clock};
  EmulatedFtDriver driver;
  Transport transport{driver};
  PedalLink link{transport, host};
  { PedalLink::Exchange e(link); }
  EXPECT_FALSE(link.busy());
  PedalLink::Exchange again(link);
  EXPECT_TRUE(again);
}

// 1000 ms is written as "1 second." in the singular, while 2500 ms and 250 ms come out as 2.5 and
// 0.25 seconds.
TEST(ReplyTimeoutText, SecondsInPlainWords) {
  EXPECT_NE(replyTimeoutText(1000, false).find("within 1 second."), std::string::npos);
  EXPECT_NE(replyTimeoutText(2500, true).find("within 2.5 seconds."), std::string::npos);
  EXPECT_NE(replyTimeoutText(250, false).find("within 0.25 seconds."), std::string::npos);
}

}  // namespace
}  // namespace marrowen
