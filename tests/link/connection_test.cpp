/*
 * Tests Connection through a PedalStack built over an emulated driver, a virtual host that records
 * log lines, scroll flags and sleeps, and a manual clock. Each test adds emulated pedals to the
 * driver by serial and description, then calls list, open, close and stillThere and checks the
 * results, the link state and the host's log. Opening in Bootloader mode runs a greeting that
 * sends the 0x7F sync byte and reads one answer byte. The pedals are therefore built with a
 * bootloader side whose answer to that byte each case chooses, or with a real bootloader emulation
 * over flash memory.
 */
#include "link/connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "link/emulated_driver.h"
#include "link/pedal_stack.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"
#include "virtual_host.h"

namespace marrowen {
namespace {

// Answers the sync byte with `answer`, as the pedal's system bootloader does with ACK.
class SyncOnlyBootloader final : public pedal::BootloaderSide {
 public:
  // answer is the byte sent back for every sync byte; the cases below use 0x79 for ACK and 0x1F
  // for NOT ACK.
  explicit SyncOnlyBootloader(std::uint8_t answer) : answer_(answer) {}
  void enter() override {}
  // Only 0x7F gets a reply, stamped with the arrival time of the byte it answers; every other byte
  // is swallowed, so this side never answers a command.
  void onByte(std::uint8_t byte, std::int64_t atUs, pedal::ReplySink& out) override {
    if (byte == 0x7F) out.reply({answer_}, atUs);
  }
  // The side never reports leaving for the application and gives no firmware number, so a greeted
  // pedal stays in its bootloader.
  bool leftForApplication() override { return false; }
  std::optional<std::uint8_t> firmwareNumber() override { return std::nullopt; }

 private:
  std::uint8_t answer_;
};

// Members are initialised in declaration order: host is built from clock, and stack is built from
// driver and host, so they must stay above it. connection is a reference into that stack.
class ConnectionTest : public ::testing::Test {
 protected:
  pedal::ManualClock clock;
  test::VirtualHost host{clock};
  EmulatedFtDriver driver;
  PedalStack stack{driver, host};
  Connection& connection = stack.connection;

  // bootloaderOnSync decides whether the emulated pedal switches to its bootloader side when it
  // sees a sync byte; with false the sync goes unanswered, which the timeout test relies on. The
  // pedal is returned shared so a test can still inspect it after the driver holds it.
  std::shared_ptr<pedal::EmulatedPedal> addPedal(const std::string& serial, bool bootloaderOnSync,
                                                 const std::string& description = kFactoryDescription,
                                                 std::uint8_t syncAnswer = 0x79) {
    auto pedal = std::make_shared<pedal::EmulatedPedal>(
        clock, pedal::EmulatedPedalOptions{.syncEntersBootloader = bootloaderOnSync},
        std::make_unique<SyncOnlyBootloader>(syncAnswer));
    driver.addDevice(pedal, serial, description);
    return pedal;
  }
};

// The list follows the order the devices were added, a pedal added without a description gets the
// factory one, and listing writes no log line.
TEST_F(ConnectionTest, ListsTheBridgesInTheDriversOrderAndLogsNothing) {
  EXPECT_TRUE(connection.list().bridges.empty());
  addPedal("AAA", false);
  addPedal("BBB", false, "Other UART");
  const BridgeList list = connection.list();
  ASSERT_EQ(list.bridges.size(), 2u);
  EXPECT_EQ(list.bridges[0].serial, "AAA");
  EXPECT_EQ(list.bridges[0].description, "FT230X Basic UART");
  EXPECT_EQ(list.bridges[1].serial, "BBB");
  EXPECT_EQ(list.bridges[1].description, "Other UART");
  EXPECT_TRUE(list.failure.empty());
  EXPECT_TRUE(host.logLines.empty());
}

TEST_F(ConnectionTest, OpenThenCloseReportsTheStateInAPlayersWords) {
  addPedal("MK3-0001", false);
  // An unknown serial is refused with exactly one problem in plain words; the next check also
  // requires that text not to contain Open_USB.
  const OpenResult unknown = connection.open("NOPE", OpenMode::Application);
  EXPECT_FALSE(unknown.opened);
  EXPECT_EQ(unknown.problems,
            std::vector<std::string>{
                "The pedal could not be opened: no pedal was found.\n\nCheck that the pedal is switched on and its "
                "USB cable is plugged in at both ends, then click Scan and Connect. On Linux the port needs the "
                "editor's udev rule or your user in the dialout group. To try the editor without a pedal, start it "
                "with --demo."});
  EXPECT_EQ(unknown.problems[0].find("Open_USB"), std::string::npos);
  EXPECT_EQ(connection.state(), LinkState::Closed);

  // The log and scroll records are cleared so that only the successful open's three lines are
  // compared; the third of them is logged without scrolling.
  host.logLines.clear();
  host.scrolled.clear();
  const OpenResult opened = connection.open("MK3-0001", OpenMode::Application);
  EXPECT_TRUE(opened.opened);
  EXPECT_TRUE(opened.problems.empty());
  EXPECT_EQ(connection.state(), LinkState::Application);
  EXPECT_EQ(host.logLines,
            (std::vector<std::string>{"serial number: MK3-0001", "FT_HANDLE: 0x00001000", "baud rate = 115200"}));
  EXPECT_EQ(host.scrolled, (std::vector<bool>{true, true, false}));

  // A second close fails because nothing is open, and leaves its reason as the transport's error.
  EXPECT_TRUE(connection.close());
  EXPECT_EQ(connection.state(), LinkState::Closed);
  EXPECT_FALSE(connection.close());
  EXPECT_EQ(stack.transport.takeError(), "The connection to the pedal could not be closed: it is not connected.");
}

// Both answers to the sync byte count as a greeting: 0x79 is logged as the received byte, while
// 0x1F is taken to mean a bootloader that was already synchronised. Each case uses its own serial,
// because pedals from earlier rounds stay in the driver.
TEST_F(ConnectionTest, GreetingTheBootloaderOnBytes) {
  struct Case {
    const char* name;
    bool bootloaderOnSync;
    std::uint8_t answer;
    LinkState state;
    bool greeted;
    const char* logged;
  };
  const Case cases[] = {
      {"ACK", true, 0x79, LinkState::Bootloader, true, "received Byte: 79"},
      // NOT ACK to a sync byte: the bootloader was synchronised already.
      {"NOT ACK", true, 0x1F, LinkState::Bootloader, true, "the bootloader was already synchronised"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string serial = std::string("MK3-") + c.name;
    auto pedal = addPedal(serial, c.bootloaderOnSync, kFactoryDescription, c.answer);
    const OpenResult result = connection.open(serial, OpenMode::Bootloader);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.greeted, c.greeted);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(connection.state(), c.state);
    EXPECT_EQ(host.logLines.back(), c.logged);
    EXPECT_TRUE(pedal->inBootloader());
    // Once open returns, no exchange is left holding the link.
    EXPECT_FALSE(stack.link.busy());
    connection.close();
  }
}

// The application ignores the sync, so the greeting sends it twice and then gives up: the device
// stays open in the Application state, and open reports one problem that begins with the 3-second
// bootloader limit.
TEST_F(ConnectionTest, AnApplicationThatIgnoresTheSyncIsReportedAfterTheLimit) {
  auto pedal = addPedal("MK3-0001", false);
  const OpenResult result = connection.open("MK3-0001", OpenMode::Bootloader);
  EXPECT_TRUE(result.opened);  // the device stays open
  EXPECT_FALSE(result.greeted);
  EXPECT_FALSE(result.cancelled);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].rfind("The pedal's bootloader did not answer within 3 seconds.", 0), 0u);
  EXPECT_EQ(connection.state(), LinkState::Application);
  EXPECT_EQ(pedal->received(), (std::vector<std::uint8_t>{0x7F, 0x7F}));  // the sync byte, once repeated
}

// The system bootloader in the states a pedal can be left in. A synchronised one takes a
// lone 0x7F as the first byte of a command and stays silent; the second 0x7F completes a
// command whose complement is wrong, refused with NOT ACK: it is synchronised, go on.
TEST_F(ConnectionTest, TheGreetingGoesOnWithABootloaderThatIsSynchronisedAlready) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> before;  // what the bootloader got before this Connect
    std::vector<std::uint8_t> wire;    // what the greeting sends
    const char* answer;
    bool repeated;
  };
  // Traced with the rule above: after {0x7F, 0x31} the bootloader waits for a complement, so the
  // greeting's single 0x7F is refused at once. After {0x7F, 0x31, 0x31} that command was already
  // refused, so the first 0x7F is taken silently, and it takes a repeat to draw the NOT ACK.
  const Case cases[] = {
      {"fresh", {}, {0x7F}, "79", false},
      {"synchronised", {0x7F}, {0x7F, 0x7F}, "1F", true},
      {"synchronised, stopped after a command byte", {0x7F, 0x31}, {0x7F}, "1F", false},
      {"synchronised, after a refused command", {0x7F, 0x31, 0x31}, {0x7F, 0x7F}, "1F", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pedal::FlashMemory flash;
    // A real bootloader emulation over its own flash, started in the bootloader; the driver is
    // emptied first so that only this pedal carries the serial.
    auto pedal = std::make_shared<pedal::EmulatedPedal>(clock, pedal::EmulatedPedalOptions{.startInBootloader = true},
                                                        std::make_unique<pedal::Stm32Bootloader>(flash));
    driver.removeAll();
    driver.addDevice(pedal, "MK3-0001", kFactoryDescription);
    host.logLines.clear();
    // The earlier bytes reach the pedal once the clock moves 50 ms and the pedal takes its queue;
    // clearing received then leaves only the greeting's bytes to compare.
    if (!c.before.empty()) pedal->hostWrite(c.before.data(), c.before.size());
    clock.advanceMs(50);
    pedal->hostQueued();  // what was sent before has arrived
    pedal->clearReceived();
    const OpenResult result = connection.open("MK3-0001", OpenMode::Bootloader);
    EXPECT_EQ(pedal->received(), c.wire);
    const auto logged = [&](const std::string& line) {
      return std::find(host.logLines.begin(), host.logLines.end(), line) != host.logLines.end();
    };
    EXPECT_TRUE(logged(std::string("received Byte: ") + c.answer));
    EXPECT_EQ(logged("no answer to the sync byte; sending it again"), c.repeated);
    EXPECT_EQ(logged("the bootloader was already synchronised"), std::string(c.answer) == "1F");
    EXPECT_TRUE(result.greeted);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(connection.state(), LinkState::Bootloader);
    EXPECT_TRUE(connection.close());
  }
}

// The event hook closes the connection once 100 ms have passed while a reply is awaited. Open must
// then return cancelled and not opened, with no problem, and must stop within 200 ms rather than
// run to the 3-second limit.
TEST_F(ConnectionTest, CloseDuringTheGreetingEndsItQuietly) {
  addPedal("MK3-0001", false);
  host.onEvents = [&] {
    if (host.nowMs() >= 100 && stack.link.waiting()) connection.close();
  };
  const OpenResult result = connection.open("MK3-0001", OpenMode::Bootloader);
  EXPECT_TRUE(result.cancelled);
  EXPECT_FALSE(result.opened);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_LT(host.nowMs(), 200);
  EXPECT_EQ(connection.state(), LinkState::Closed);
}

// stillThere reports true while nothing is open and while an exchange runs, so a lost device is
// closed and logged only when the link is idle. It then reports true again, because nothing is
// open, so the loss is reported once and leaves no transport error.
TEST_F(ConnectionTest, AnUnpluggedDeviceIsClosedAndReportedOnce) {
  auto pedal = addPedal("MK3-0001", false);
  EXPECT_TRUE(connection.stillThere());  // nothing open: nothing to check
  connection.open("MK3-0001", OpenMode::Application);
  EXPECT_TRUE(connection.stillThere());

  pedal->unplug();
  {
    // A running exchange notices the loss itself; the check leaves it alone.
    PedalLink::Exchange exchange(stack.link);
    EXPECT_TRUE(connection.stillThere());
  }
  EXPECT_FALSE(connection.stillThere());
  EXPECT_EQ(connection.state(), LinkState::Closed);
  EXPECT_FALSE(stack.transport.hasError());
  EXPECT_EQ(host.logLines.back(), "device lost");
  EXPECT_TRUE(connection.stillThere());  // reported once
}

}  // namespace
}  // namespace marrowen
