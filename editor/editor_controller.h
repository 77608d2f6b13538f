#pragma once
// The editor's controller: it owns the link to the pedal, the settings model and the
// chosen effect, holds the one connection state and runs every pedal command. Windows
// turn gestures into its calls and render what its signals say changed; they never
// reach each other. Questions and failure messages go through the dialogs service.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/edit_history.h"
#include "core/pedal_settings.h"
#include "core/preset_file.h"
#include "editor/command_report.h"
#include "editor/connection_state.h"
#include "editor/flash_findings.h"
#include "link/pedal_stack.h"
#include "link/qt/qt_host.h"

class Dialogs;
class QTimer;

// What a finished firmware upgrade wrote and found: the status line and the log say it.
struct UpgradeSummary {
  int firmwareNumber = 0;  // the number in the record the pedal now starts with
  QString text;            // firmware, bytes, time, check result, restart
};

class EditorController : public QObject {
  Q_OBJECT
 public:
  EditorController(marrowen::FtDriver& driver, Dialogs& dialogs, QObject* parent = nullptr);
  ~EditorController() override;

  Dialogs& dialogs() { return dialogs_; }
  marrowen::QtHost& host() { return host_; }
  // The link's limits (tests and the status bar's words read them).
  marrowen::PedalLink& link() { return stack_.link; }
  // What the editor knows of the pedal's settings; the windows render it.
  marrowen::PedalSettings& settings() { return settings_; }
  // One line in the debug log; scroll = follow the end of the log.
  void log(const QString& text, bool scroll = true);

  // The connection.
  ConnectionState state() const { return state_; }
  bool readoutDone() const { return readoutDone_; }
  CommandAvailability availability() const { return availableCommands(state_, readoutDone_); }
  // Upgrade Mode: Connect greets the pedal's bootloader instead of its application.
  bool upgradeMode() const { return upgradeMode_; }
  void setUpgradeMode(bool on);
  marrowen::BridgeList listBridges() { return stack_.connection.list(); }
  // The bridge that Connect opens.
  const std::string& chosenBridge() const { return chosenBridge_; }
  void chooseBridge(const std::string& serial) { chosenBridge_ = serial; }
  marrowen::OpenResult connectPedal();
  // Ends a pending wait and closes the bridge; false (and the driver's words shown) when
  // the close failed.
  bool disconnectPedal();
  // False (and the player told once) when the connected pedal has gone; runs every
  // second while connected.
  bool checkPedalPresent();

  // The effect chosen in the effect list.
  const QString& selectedEffect() const { return selectedEffect_; }
  void chooseEffect(const QString& name);
  // Takes the parameter addresses from the chosen effect's algorithm image.
  void takeEffectAddresses();
  // The lines of a carried resource (name without regard to case); none, and the user
  // told "Resource NAME not found", when there is no such resource.
  std::optional<QStringList> carriedResourceLines(const QString& name);

  // Pedal commands. Each reports its start and end; a failure is shown to the player.
  marrowen::StateResult request();
  marrowen::CommandResult assign();
  marrowen::CommandResult setFootswitch();
  marrowen::CommandResult storeSettings();
  marrowen::CommandResult setTuning();
  marrowen::CommandResult uploadTuningData();
  marrowen::CommandResult setMidiChannel(int item);
  // After the question and the checks: none when the upload did not start.
  std::optional<marrowen::CommandResult> uploadSelectedEffect(int answerLimitMs, const std::function<void()>& sent);
  // Puts loaded preset values on the settings and sends those that change.
  void applyPreset(const marrowen::PresetValues& values);
  // A live write from the panel; the change it made to the values is kept for undo.
  marrowen::CommandResult writeParameter(const marrowen::ParameterWrite& write);
  // Undo and redo of the player's changes to the values: the earlier values go onto the
  // settings and those that change are sent, as a preset load sends them.
  void undo();
  void redo();
  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  // A/B compare: B keeps what plays now; the switch plays the other slot, sending only
  // what differs. A switch is a change like any other and can be undone.
  void copyToB();
  void switchAb();
  bool hasB() const { return ab_.hasB(); }
  bool playingB() const { return ab_.playing() == marrowen::AbSlots::Slot::B; }
  // Console tools.
  marrowen::CommandResult eraseEeprom(std::uint16_t start, std::uint16_t end);
  marrowen::CommandResult readEeprom(std::uint8_t i2cAddress, std::uint16_t start, std::uint16_t end);
  marrowen::CommandResult rawSend(const QString& address, const QString& data);
  // Firmware upgrade (in the bootloader): from the write to the restart the state is
  // Flashing, and Disconnect is off.
  marrowen::CommandResult writeFirmware(std::span<const std::uint8_t> image, std::uint8_t number,
                                        const std::function<void(int value, int maximum)>& progress);
  // Reads the written image and record back; anything but a match or a flash that cannot
  // be read (read protection) ends the flashing state with the pedal in its bootloader.
  marrowen::FirmwareCheck checkFirmware(std::span<const std::uint8_t> image, std::uint8_t number,
                                        const std::function<void(int value, int maximum)>& progress);
  marrowen::CommandResult restartPedal(const std::function<void()>& beforeGo);
  // Get and Get ID before the erase: the bootloader's version and the chip (logged).
  marrowen::BootloaderIdentity identifyBootloader() { return stack_.session.identifyBootloader(); }
  void stopUpgrade() { stack_.session.stopUpgrade(); }
  // Ends a command's wait for the pedal at once, and a running flash with it (Quit, or a
  // stop that cannot wait for the step's end); the command returns cancelled.
  void cancelWait();
  // The pedal runs its application again: Upgrade Mode ends.
  void finishUpgrade();
  // The same after an upgrade that wrote the firmware `summary` names: the pedal now runs
  // that firmware, and the summary goes to the log and stays for the status line.
  void finishUpgrade(const UpgradeSummary& summary);
  // The last finished upgrade's summary; none when the last finish had no upgrade.
  const std::optional<UpgradeSummary>& lastUpgrade() const { return lastUpgrade_; }
  // True when the pedal's firmware number was written by the last upgrade rather than
  // read by a Request.
  bool firmwareFromUpgrade() const { return firmwareFromUpgrade_; }
  bool busy() const { return stack_.session.busy(); }

  // Recovery of a pedal waiting in its bootloader. examineFlash() reads the firmware record
  // and compares the flash with the carried image it names; it only reads. What it found
  // decides what is offered: a restart into a whole, known firmware, or the upgrade.
  FlashFindings examineFlash();
  const FlashFindings& flashFindings() const { return flashFindings_; }
  // Go into the firmware found by examineFlash(); the pedal then runs its application and
  // Upgrade Mode ends. Refused unless the flash was found to hold a known firmware.
  marrowen::CommandResult restartIntoFirmware();
  bool pedalConnected() const { return stack_.session.connected(); }
  // The pedal's state by the state request alone: nothing applied, nothing written back.
  // `watching` is for reads that repeat (see PedalSession::readState); meanwhile the
  // player's clicks stay queued, so a command started then runs right after the read
  // instead of finding the pedal busy.
  marrowen::StateResult readPedalState(bool watching);
  // After Connect: values the panel shows that the pedal does not hold are offered to be
  // sent; No reads the pedal's settings instead.
  void offerValuesNotOnPedal();

 signals:
  // The connection state, the readout or Upgrade Mode changed: what is enabled may differ.
  void stateChanged();
  // A pedal was connected, disconnected or lost.
  void connectionChanged();
  // The pedal is gone (unplugged); the player has been told.
  void pedalLost();
  // The settings changed as a whole (a readout, a preset, an assignment).
  void settingsChanged();
  void effectChosen(const QString& name);
  void commandStarted(const CommandNames& names);
  void commandFinished(const marrowen::CommandResult& result, const CommandNames& names);
  void upgradeFinished();
  // examineFlash() found what the pedal's flash holds (or the findings were dropped).
  void flashFindingsChanged();
  // What can be undone or redone, or the A/B slots, changed.
  void editsChanged();

 private:
  void setState(ConnectionState state);
  void endUpgradeMode(const std::optional<UpgradeSummary>& summary);
  // Reports the end of a command and shows a failure; true when it succeeded.
  bool finish(const marrowen::CommandResult& result, const CommandNames& names = {});
  // Asks the session's question; Yes reports the command started.
  marrowen::Confirm confirmer(const CommandNames& names);
  // Puts these values on the settings and sends each that changes; `record` keeps the
  // change for undo.
  void playValues(const marrowen::ParameterValues& values, const CommandNames& names, bool record);

  Dialogs& dialogs_;
  marrowen::QtHost host_;
  marrowen::PedalStack stack_;
  marrowen::PedalSettings settings_;
  QTimer* presenceTimer_;
  ConnectionState state_ = ConnectionState::Closed;
  bool readoutDone_ = false;
  bool upgradeMode_ = false;
  std::optional<UpgradeSummary> lastUpgrade_;
  bool firmwareFromUpgrade_ = false;
  std::string chosenBridge_;
  QString selectedEffect_;
  marrowen::EditHistory history_;
  marrowen::AbSlots ab_;
  // The values as the settings last changed as a whole: a live edit is kept as the
  // change from these.
  marrowen::ParameterValues editBase_{};
  FlashFindings flashFindings_;
  void dropFlashFindings();
};
