/*
 * Checks, for every connection state, the table of commands that availableCommands returns and
 * that the windows follow when they enable their controls.
 */
#include "editor/connection_state.h"

#include <gtest/gtest.h>

namespace {

// What each connection state offers; the windows enable exactly this.
TEST(ConnectionState, EachStateOffersItsCommands) {
  struct Case {
    const char* name;
    ConnectionState state;
    bool readoutDone;
    CommandAvailability expected;
  };
  //                 scan  conn  disc  mode  start upld  req   read  panel
  const Case cases[] = {
      {"closed", ConnectionState::Closed, false, {true, true, false, true, false, false, false, false, false}},
      {"closed after a readout", ConnectionState::Closed, true, {true, true, false, true, false, false, false, false, false}},
      {"application", ConnectionState::Application, false, {false, false, true, false, false, true, true, false, true}},
      {"application read", ConnectionState::Application, true, {false, false, true, false, false, true, true, true, true}},
      {"bootloader", ConnectionState::Bootloader, false, {false, false, true, false, true, false, false, false, true}},
      {"flashing", ConnectionState::Flashing, false, {false, false, false, false, true, false, false, false, true}},
  };
  // Each flag is compared on its own, so a failure names the command. readoutDone changes only the
  // read column, and only in Application.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandAvailability a = availableCommands(c.state, c.readoutDone);
    const CommandAvailability& e = c.expected;
    EXPECT_EQ(a.scan, e.scan);
    EXPECT_EQ(a.connect, e.connect);
    EXPECT_EQ(a.disconnect, e.disconnect);
    EXPECT_EQ(a.upgradeMode, e.upgradeMode);
    // Flashing keeps start and the panel on but turns disconnect off, unlike Bootloader.
    EXPECT_EQ(a.startFirmwareUpgrade, e.startFirmwareUpgrade);
    EXPECT_EQ(a.upload, e.upload);
    EXPECT_EQ(a.request, e.request);
    EXPECT_EQ(a.readoutCommands, e.readoutCommands);
    EXPECT_EQ(a.panel, e.panel);
  }
}

}  // namespace
