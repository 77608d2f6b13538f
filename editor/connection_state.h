#pragma once
// The editor's one connection state, and what it makes available: the single place that
// decides which commands and controls are enabled.
namespace marrowen {
enum class LinkState;
}

enum class ConnectionState {
  Closed,       // no pedal open
  Application,  // the pedal's application answers
  Bootloader,   // the pedal's bootloader answered the greeting
  Flashing,     // a firmware upgrade is writing to the bootloader
};

ConnectionState connectionStateOf(marrowen::LinkState link);

struct CommandAvailability {
  bool scan = false;
  bool connect = false;
  bool disconnect = false;
  bool upgradeMode = false;           // fixed while a pedal is connected
  bool startFirmwareUpgrade = false;
  bool upload = false;
  bool request = false;
  // Assign, Save Parameters, Set Footswitch Mode, Set Tuning, MIDI, Upload Tuning Data:
  // they send what a Request read.
  bool readoutCommands = false;
  bool panel = false;
};

// readoutDone: a Request succeeded since the pedal was connected.
CommandAvailability availableCommands(ConnectionState state, bool readoutDone);
