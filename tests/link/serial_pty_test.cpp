// The serial back end against the emulated pedal served on a pseudo-terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/pedal_messages.h"
#include "link/pedal_link.h"
#include "link/serial/serial_ft_driver.h"
#include "pedal/clock.h"
#include "pedal/emulated_pedal.h"
#include "tools/pty_server.h"

namespace marrowen {
namespace {

class RealTimeHost final : public Host {
 public:
  void processEvents() override {}
  void sleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  std::int64_t nowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void log(std::string_view line, bool) override { logLines.emplace_back(line); }
  std::vector<std::string> logLines;
};

// Members are built in declaration order. So expected is taken from the pedal before the server
// exists, and the link is built on the transport, which is built on the driver.
class SerialPtyTest : public ::testing::Test {
 protected:
  pedal::SteadyClock clock;
  pedal::EmulatedPedal pedal{clock};
  std::vector<std::uint8_t> expected = pedal.stateEntries();  // before the server runs
  tools::PtyServer server{pedal};
  std::atomic<bool> stop{false};
  std::thread serving;
  RealTimeHost host;
  SerialFtDriver driver;
  Transport transport{driver};
  PedalLink link{transport, host};

  // The environment string joins the pty slave path with the serial and description that open()
  // later looks for.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.open(error)) << error;
    const std::string ports = server.slavePath() + "=MK3-PTY=FT230X Basic UART";
    ::setenv("MARROWEN_SERIAL_PORTS", ports.c_str(), 1);
    serving = std::thread([this] { server.run(stop); });
  }
  // stop is set before the join, because the serving thread runs server.run(stop) and the join
  // waits for it to return.
  void TearDown() override {
    stop = true;
    serving.join();
    ::unsetenv("MARROWEN_SERIAL_PORTS");
  }
  // Enumerates the devices, stops at the first whose serial is MK3-PTY, checks its description,
  // then opens and configures it by that serial.
  void open() {
    std::uint32_t count = 0;
    ASSERT_TRUE(transport.countDevices(count));
    bool found = false;
    for (std::uint32_t i = 0; i < count && !found; ++i) {
      std::string serial, description;
      ASSERT_TRUE(transport.serialOf(i, serial));
      if (serial != "MK3-PTY") continue;
      ASSERT_TRUE(transport.descriptionOf(i, description));
      EXPECT_EQ(description, "FT230X Basic UART");
      found = true;
    }
    ASSERT_TRUE(found);
    ASSERT_TRUE(transport.open("MK3-PTY"));
    ASSERT_TRUE(transport.configure());
  }
};

// Writes a state request and gathers raw bytes until the text ends in CRLF and holds at least 81
// line feeds, failing if five seconds pass first.
TEST_F(SerialPtyTest, RawStateExchange) {
  open();
  ASSERT_TRUE(transport.write(buildStateRequest().bytes));
  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Checking the size first keeps substr(size - 2) inside the string.
  while (reply.size() < 3 || reply.substr(reply.size() - 2) != "\r\n" ||
         std::count(reply.begin(), reply.end(), '\n') < 81) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << reply;
    const std::uint32_t n = transport.read();
    // read() fills rxBuffer from the start each time, so only its first n bytes are new and get
    // appended.
    reply.append(transport.rxBuffer.begin(), transport.rxBuffer.begin() + n);
    host.sleepMs(1);
  }
  // The first three lines match the start of the emulated pedal's state layout: 6, 0 and 8.
  EXPECT_EQ(reply.substr(0, 9), "6\r\n0\r\n8\r\n");
  EXPECT_FALSE(transport.hasError());
}

TEST_F(SerialPtyTest, ReadDspReplyDecodesTheState) {
  open();
  transport.purgeTransmit();
  transport.write(buildStateRequest().bytes);
  // The 200 ms pause lets the whole reply arrive before readDspReply decodes it into replyBytes.
  host.sleepMs(200);
  ASSERT_EQ(link.readDspReply(), ReplyResult::Ok);
  EXPECT_EQ(link.replyBytes, expected);
  EXPECT_FALSE(transport.hasError());

  // A live write reaches the pedal and shows in the next reply.
  transport.write(parameterWrite(0x000B, 0x00123456).bytes);
  // The 50 ms pause lets the pedal take the write before the next state request.
  host.sleepMs(50);
  transport.write(buildStateRequest().bytes);
  host.sleepMs(200);
  ASSERT_EQ(link.readDspReply(), ReplyResult::Ok);
  ASSERT_GE(link.replyBytes.size(), 25u);
  // Entries 21 to 24 hold the block value of 0x000B, most significant byte first, so 0x00123456
  // shows as 00 12 34 56.
  EXPECT_EQ(std::vector<std::uint8_t>(link.replyBytes.begin() + 21, link.replyBytes.begin() + 25),
            (std::vector<std::uint8_t>{0x00, 0x12, 0x34, 0x56}));
  EXPECT_TRUE(transport.close());
}

}  // namespace
}  // namespace marrowen
