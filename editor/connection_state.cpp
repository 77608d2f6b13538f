/*
 * Maps the link's state to the editor's connection state and turns that state into the set of
 * commands and controls that are enabled.
 */
#include "editor/connection_state.h"

#include "link/connection.h"

ConnectionState connectionStateOf(marrowen::LinkState link) {
  switch (link) {
    case marrowen::LinkState::Closed: return ConnectionState::Closed;
    case marrowen::LinkState::Application: return ConnectionState::Application;
    case marrowen::LinkState::Bootloader: return ConnectionState::Bootloader;
  }
  // A link value outside the three cases counts as closed.
  return ConnectionState::Closed;
}

CommandAvailability availableCommands(ConnectionState state, bool readoutDone) {
  CommandAvailability a;
  switch (state) {
    case ConnectionState::Closed:
      // Closed enables only the ways to open a link; the readout commands stay off whatever
      // readoutDone says.
      a.scan = a.connect = a.upgradeMode = true;
      break;
    case ConnectionState::Application:
      a.disconnect = a.upload = a.request = a.panel = true;
      a.readoutCommands = readoutDone;
      break;
    case ConnectionState::Bootloader:
      // The bootloader offers no Upload or Request.
      a.disconnect = a.startFirmwareUpgrade = a.panel = true;
      a.readoutCommands = readoutDone;
      break;
    case ConnectionState::Flashing:
      // Closing the link would leave the pedal half-written; the firmware window's Cancel
      // stops a flash with a question first.
      a.startFirmwareUpgrade = a.panel = true;
      a.readoutCommands = readoutDone;
      break;
  }
  return a;
}
