/*
 * Runs every pedal command for the editor windows. Each command reports its start through
 * commandStarted, either directly or through confirmer once the player says Yes, then calls the
 * session, then hands the result to finish, which emits commandFinished, checks the pedal's
 * presence after a link failure and shows any message. The connection state changes only in
 * setState, which stops or starts the once-a-second presence check and drops flash findings
 * outside the bootloader. Value changes go through playValues or writeParameter, which keep undo
 * history against editBase_; editBase_ is reset on every settingsChanged. A firmware upgrade moves
 * from Bootloader to Flashing and back, and endUpgradeMode or restartIntoFirmware returns the link
 * to the application.
 */
#include "editor/link_text.h"
#include "editor/editor_controller.h"

#include <QTimer>

#include "core/algorithm_catalogue.h"
#include "core/bootloader_frames.h"
#include "core/firmware_record.h"
#include "core/panel_rules.h"
#include "core/values_on_pedal.h"
#include "editor/dialogs.h"
#include "resources/carried_resources.h"

namespace {
// A live write as the status line names it: "Input Level", "Input Level 612 sent".
CommandNames liveWriteNames(const marrowen::ParameterWrite& write) {
  using marrowen::ParameterIndex;
  // The enum's value is used as an index into kParameterBlockOrder, so the table must list the
  // parameters in enum order.
  const auto index = static_cast<std::size_t>(write.parameter);
  const QString name = linkText(marrowen::kParameterBlockOrder[index]);
  // Qt prints hex digits in lowercase; toUpper raises them but also turns the prefix into "0X",
  // which replace sets back, so 612 reads "0x00000264".
  QString value = QStringLiteral("0x%1").arg(write.value, 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
  switch (write.parameter) {
    case ParameterIndex::InputLevel:
    case ParameterIndex::WaveClip:
      // Only levels within full scale are shown shifted down; a larger value keeps its hex text.
      if (write.value <= marrowen::kLevelFullScale) value = QString::number(write.value >> marrowen::kLevelShift);
      break;
    case ParameterIndex::HarmonicPitch:
      // A value that matches no pitch item keeps its hex text.
      if (const auto item = marrowen::pitchItemOfValue(write.value))
        value = linkText(marrowen::kHarmonicPitchItems[static_cast<std::size_t>(*item)]);
      break;
    case ParameterIndex::DominantNoteCut:
    // Any nonzero value reads "on".
    case ParameterIndex::HighNotesCut: value = write.value ? QStringLiteral("on") : QStringLiteral("off"); break;
    default: break;
  }
  // The bare name labels the command while it runs; the second text is the done text that
  // writeParameter logs on success.
  return {name, name + QLatin1Char(' ') + value + QStringLiteral(" sent")};
}

// In each pair, the first text names the command while it runs and the second is its done text.
const CommandNames kRequest{QStringLiteral("Request"), QStringLiteral("Settings read from the pedal")};
const CommandNames kAssign{QStringLiteral("Assign"), QStringLiteral("Assignments sent")};
const CommandNames kFootswitch{QStringLiteral("Set Footswitch Mode"), QStringLiteral("Footswitch mode sent")};
const CommandNames kSaveParameters{QStringLiteral("Save Parameters"), QStringLiteral("Parameters saved on the pedal")};
const CommandNames kSetTuning{QStringLiteral("Set Tuning"), QStringLiteral("Tuning sent")};
const CommandNames kTuningData{QStringLiteral("Upload Tuning Data"), QStringLiteral("Tuning data sent")};
const CommandNames kUpload{QStringLiteral("Upload"), QStringLiteral("Algorithm uploaded")};
const CommandNames kLoadPreset{QStringLiteral("Load Preset"), QStringLiteral("Preset values sent to the pedal")};
const CommandNames kUndo{QStringLiteral("Undo"), QStringLiteral("Undone: earlier values sent")};
const CommandNames kRedo{QStringLiteral("Redo"), QStringLiteral("Redone: values sent again")};
const CommandNames kPlayA{QStringLiteral("A/B"), QStringLiteral("Playing A")};
const CommandNames kPlayB{QStringLiteral("A/B"), QStringLiteral("Playing B")};
// No done text: examineFlash ends with empty names and leaves the status line to its findings.
const CommandNames kReadFlash{QStringLiteral("Reading the pedal's flash"), {}};

// A Request that got no value back: the pedal may be waiting in its bootloader, which
// ignores the request (or refuses it), so the way out is through Upgrade Mode.
const char kNoAnswerToRequest[] =
    "The pedal did not answer the Request. It may be waiting in its bootloader, for example after a firmware "
    "upgrade that was cancelled or did not finish. To start it again: choose Connection > Disconnect, check "
    "Firmware Upgrade > Upgrade Mode, choose Connection > Connect, then click \"Restart the pedal\". If the pedal "
    "is not in its bootloader, check the USB cable and that the pedal is switched on, then click Request again.";
}  // namespace

// host_ is declared before stack_, so it already exists when stack_ is built on it; the timer is
// parented to this, so Qt deletes it with the controller.
EditorController::EditorController(marrowen::FtDriver& driver, Dialogs& dialogs, QObject* parent)
    : QObject(parent), dialogs_(dialogs), stack_(driver, host_), presenceTimer_(new QTimer(this)) {
  presenceTimer_->setObjectName(QStringLiteral("presenceTimer"));
  // The timer runs only while the state is not Closed, because setState starts and stops it.
  presenceTimer_->setInterval(1000);
  connect(presenceTimer_, &QTimer::timeout, this, &EditorController::checkPedalPresent);
  // Every whole-settings change resets the base, so the next live write records only its own
  // change for undo.
  connect(this, &EditorController::settingsChanged, this, [this] { editBase_ = settings_.values(); });
}

// Clears the host's log callback before the members are destroyed.
EditorController::~EditorController() { host_.setLog({}); }

void EditorController::log(const QString& line, bool scroll) {
  // Qt's Latin-1 conversion replaces characters outside Latin-1 with '?'.
  const QByteArray bytes = line.toLatin1();
  host_.log(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), scroll);
}

void EditorController::setState(ConnectionState state) {
  // Closing forgets the readout, so the commands that need it stay off until a new Request.
  if (state == ConnectionState::Closed) readoutDone_ = false;
  // What the flash held is known only while the pedal waits in its bootloader untouched.
  if (state != ConnectionState::Bootloader) dropFlashFindings();
  state_ = state;
  // The presence check runs in every open state, including Bootloader and Flashing.
  if (state == ConnectionState::Closed)
    presenceTimer_->stop();
  else
    presenceTimer_->start();
  emit stateChanged();
}

void EditorController::setUpgradeMode(bool on) {
  upgradeMode_ = on;
  emit stateChanged();
}

marrowen::OpenResult EditorController::connectPedal() {
  // The open mode follows Upgrade Mode; the state is read back from the connection whether or not
  // the open succeeded.
  const marrowen::OpenResult result = stack_.connection.open(
      chosenBridge_, upgradeMode_ ? marrowen::OpenMode::Bootloader : marrowen::OpenMode::Application);
  setState(connectionStateOf(stack_.connection.state()));
  emit connectionChanged();
  return result;
}

void EditorController::cancelWait() {
  // A flash stops at once too: the window's Cancel waits for the step's end, Quit does not.
  stack_.session.stopUpgrade();
  if (stack_.link.waiting()) stack_.link.cancelWait();
}

bool EditorController::disconnectPedal() {
  if (state_ == ConnectionState::Flashing) return false;  // a flash is stopped by its own Cancel
  // When the close fails, the state stays as it was and the transport's error is taken and shown.
  if (!stack_.connection.close()) {
    dialogs_.message(linkText(stack_.transport.takeError()));
    return false;
  }
  setState(ConnectionState::Closed);
  emit connectionChanged();
  return true;
}

bool EditorController::checkPedalPresent() {
  // Called by the timer and by finish. Losing the pedal sets Closed, which stops the timer, so
  // each loss is reported once.
  if (stack_.connection.stillThere()) return true;
  setState(ConnectionState::Closed);
  emit connectionChanged();
  emit pedalLost();
  dialogs_.message(QString::fromLatin1(marrowen::kDeviceLostMessage));
  return false;
}

void EditorController::chooseEffect(const QString& name) {
  selectedEffect_ = name;
  log(QStringLiteral("selected effect name: ") + name);
  emit effectChosen(name);
}

std::optional<QStringList> EditorController::carriedResourceLines(const QString& name) {
  const std::optional<QByteArray> bytes = readCarriedResource(name);
  if (!bytes) {
    dialogs_.message(QStringLiteral("Resource %1 not found").arg(name));
    return std::nullopt;
  }
  QStringList lines;
  // Each line is converted with linkText.
  for (const std::string& line : marrowen::splitLines(bytes->toStdString())) lines << linkText(line);
  return lines;
}

void EditorController::takeEffectAddresses() {
  const QString name = QString::fromStdString(marrowen::algorithmResourceName(selectedEffect_.toStdString()));
  log(QStringLiteral("resource name: ") + name);
  const std::optional<QStringList> lines = carriedResourceLines(name);
  if (!lines) return;
  // The header is the first line; for an empty resource, value(0) gives an empty string, which
  // takeAddresses then judges.
  const QString header = lines->value(0);
  log(header);
  if (!marrowen::takeAddresses(settings_, header.toStdString()))
    dialogs_.message(
        QStringLiteral(
            "The algorithm image of \"%1\" has no valid header; the parameter addresses were left as they were.")
            .arg(selectedEffect_));
}

marrowen::Confirm EditorController::confirmer(const CommandNames& names) {
  // The command waits for the pedal only once the player said Yes and the message goes out.
  return [this, names](std::string_view question) {
    const bool yes = dialogs_.confirm(linkText(std::string(question)));
    if (yes) emit commandStarted(names);
    return yes;
  };
}

bool EditorController::finish(const marrowen::CommandResult& result, const CommandNames& names) {
  // A lost pedal is reported once, as such; the status bar keeps the command's fate.
  const bool lost = result.outcome == marrowen::Outcome::LinkFailed && !checkPedalPresent();
  emit commandFinished(result, names);
  // Returns result.ok(): true only on success.
  if (result.ok() || lost) return result.ok();
  // A busy link is noted in the log and the status bar; a declined question needs no answer.
  const bool quiet = result.outcome == marrowen::Outcome::Busy || result.outcome == marrowen::Outcome::Cancelled;
  if (!quiet && !result.message.empty()) dialogs_.message(linkText(result.message));
  return false;
}

marrowen::StateResult EditorController::request() {
  // Request asks no question, so its start is reported before the session runs.
  emit commandStarted(kRequest);
  marrowen::StateResult result = stack_.session.requestState(settings_);
  // An unanswered Request replaces the session's message with the recovery steps.
  if (result.unanswered) result.message = kNoAnswerToRequest;
  if (result.state) {
    // A state that came back means the firmware number now comes from the pedal, not from an
    // upgrade.
    firmwareFromUpgrade_ = false;
    emit settingsChanged();
    if (result.state->versions.upgradeMessage) dialogs_.message(linkText(*result.state->versions.upgradeMessage));
  }
  // The readout counts once its reply was whole, even when a write-back failed after it.
  finish(result, kRequest);
  // finish may have closed the connection after a link failure, so the readout counts only while
  // the connection is still open.
  if (result.state && state_ != ConnectionState::Closed) {
    readoutDone_ = true;
    emit stateChanged();
  }
  return result;
}

marrowen::CommandResult EditorController::assign() {
  const marrowen::CommandResult result = stack_.session.assign(settings_, confirmer(kAssign));
  finish(result, kAssign);
  // Emitted whatever the outcome, since the session may have changed settings_.
  emit settingsChanged();
  return result;
}

marrowen::CommandResult EditorController::setFootswitch() {
  emit commandStarted(kFootswitch);
  const marrowen::CommandResult result = stack_.session.setFootswitch(settings_);
  finish(result, kFootswitch);
  return result;
}

marrowen::CommandResult EditorController::storeSettings() {
  const marrowen::CommandResult result = stack_.session.storeSettings(settings_, confirmer(kSaveParameters));
  finish(result, kSaveParameters);
  return result;
}

marrowen::CommandResult EditorController::setTuning() {
  const marrowen::CommandResult result = stack_.session.setTuning(settings_, confirmer(kSetTuning));
  finish(result, kSetTuning);
  return result;
}

marrowen::CommandResult EditorController::uploadTuningData() {
  const marrowen::CommandResult result = stack_.session.uploadTuningData(confirmer(kTuningData));
  finish(result, kTuningData);
  return result;
}

marrowen::CommandResult EditorController::setMidiChannel(int item) {
  const auto items = marrowen::midiChannelItems();
  // An out-of-range item, such as -1 or kMidiChannelItemCount, returns BadReply without any signal
  // or session call.
  if (item < 0 || item >= marrowen::kMidiChannelItemCount) return {marrowen::Outcome::BadReply, {}};
  const std::string& channel = items[static_cast<std::size_t>(item)];
  const CommandNames names{QStringLiteral("MIDI channel"), QStringLiteral("MIDI channel %1 set").arg(linkText(channel))};
  emit commandStarted(names);
  const marrowen::CommandResult result = stack_.session.setMidiChannel(channel);
  finish(result, names);
  return result;
}

std::optional<marrowen::CommandResult> EditorController::uploadSelectedEffect(int answerLimitMs,
                                                                              const std::function<void()>& sent) {
  if (!dialogs_.confirm(QStringLiteral("Upload the selected algorithm?"))) return std::nullopt;
  // The question comes first; a busy session then refuses without emitting any start.
  if (busy()) {
    log(QStringLiteral("busy: the pedal is answering another command; the upload was not started"));
    return std::nullopt;
  }
  const QString name = QString::fromStdString(marrowen::algorithmResourceName(selectedEffect_.toStdString()));
  log(QStringLiteral("resource name: ") + name);
  const std::optional<QStringList> lines = carriedResourceLines(name);
  // The missing-resource message has already been shown by carriedResourceLines.
  if (!lines) return std::nullopt;
  emit commandStarted(kUpload);
  // The session's wait ends after answerLimitMs (the user is told), on a link failure or
  // a Disconnect.
  const marrowen::CommandResult result =
      stack_.session.uploadAlgorithm(name.toStdString(), lines->value(0).toStdString(), answerLimitMs, sent);
  finish(result, kUpload);
  return result;
}

// Preset loads are recorded for undo.
void EditorController::applyPreset(const marrowen::PresetValues& values) { playValues(values, kLoadPreset, true); }

void EditorController::playValues(const marrowen::ParameterValues& values, const CommandNames& names, bool record) {
  // The values go onto the panel as given; the controls that change send them exactly.
  const marrowen::ParameterValues before = settings_.values();
  // The preset is applied to settings_ and yields the writes to send and the messages to show.
  const marrowen::PanelEffects effects = marrowen::applyPreset(settings_, values);
  if (record) history_.record(before, settings_.values());
  // Each settingsChanged also resets editBase_ through the constructor's connection.
  emit settingsChanged();
  for (const std::string& message : effects.messages) dialogs_.message(QString::fromStdString(message));
  std::vector<marrowen::ParameterWrite> reached;
  if (stack_.session.connected()) {
    emit commandStarted(names);
    // Writes count as reached only when the whole batch succeeded. When disconnected, or when the
    // batch fails, reached stays empty and every changed value is marked as not on the pedal.
    if (finish(stack_.session.writeParameters(effects.writes), names)) reached = effects.writes;
  }
  // What did not reach the pedal is marked on the panel until it is sent or read back.
  marrowen::markLoadedValues(settings_, before, reached);
  emit settingsChanged();
  emit editsChanged();
}

void EditorController::undo() {
  // Undo and redo replay with record false, so replaying does not add to the history.
  if (const auto values = history_.undo()) playValues(*values, kUndo, false);
}

void EditorController::redo() {
  if (const auto values = history_.redo()) playValues(*values, kRedo, false);
}

void EditorController::copyToB() {
  ab_.copyToB(settings_.values());
  emit editsChanged();
}

void EditorController::switchAb() {
  // toggle returns the other slot's values; playingB() already names the new slot, so the status
  // line says which one now plays. The switch is recorded for undo.
  if (const auto other = ab_.toggle(settings_.values())) playValues(*other, playingB() ? kPlayB : kPlayA, true);
}

void EditorController::offerValuesNotOnPedal() {
  // Nothing is asked while disconnected or when every value is already on the pedal.
  if (!stack_.session.connected() || !marrowen::anyNotOnPedal(settings_)) return;
  const QString notOnPedal = QString::fromStdString(marrowen::notOnPedalText(settings_));
  if (!dialogs_.confirm(notOnPedal +
                        QStringLiteral(" Send the panel's values to the pedal? No reads the pedal's settings instead."))) {
    // No reads the pedal's settings instead, through a full Request.
    request();
    return;
  }
  // Without parameter addresses the writes would have no targets, so nothing is sent.
  if (!settings_.addressesKnown) {
    dialogs_.message(QStringLiteral("Choose the pedal's effect first, so that the editor knows where the values go; "
                                    "nothing was sent."));
    return;
  }
  const std::vector<marrowen::ParameterWrite> writes = marrowen::writesOfValuesNotOnPedal(settings_);
  const CommandNames names{QStringLiteral("Send values"), QStringLiteral("Panel values sent to the pedal")};
  emit commandStarted(names);
  // Values are noted as on the pedal only when the whole batch succeeded; after a failure none
  // are.
  if (finish(stack_.session.writeParameters(writes), names))
    for (const marrowen::ParameterWrite& w : writes) marrowen::noteWrite(settings_, w, true);
  emit settingsChanged();
}

marrowen::StateResult EditorController::readPedalState(bool watching) {
  // The player's input is held only for a watching read and released right after it.
  if (watching) host_.setUserInputHeld(true);
  // An empty ParameterSet is passed, so nothing is applied to settings_.
  marrowen::StateResult result = stack_.session.readState(marrowen::ParameterSet{}, watching);
  if (watching) host_.setUserInputHeld(false);
  return result;
}

marrowen::CommandResult EditorController::writeParameter(const marrowen::ParameterWrite& write) {
  // Each live change is named with its value in the status line and the log.
  const CommandNames names = liveWriteNames(write);
  const marrowen::CommandResult result = stack_.session.writeParameter(write);
  const bool sent = finish(result, names);
  // The write is noted whether or not it was sent, with the sent flag telling which.
  marrowen::noteWrite(settings_, write, sent);
  if (sent) log(names.done);
  // The change is recorded even when the write failed; the base then moves on, so the next live
  // edit records only its own step.
  history_.record(editBase_, settings_.values());
  editBase_ = settings_.values();
  emit editsChanged();
  return result;
}

marrowen::CommandResult EditorController::eraseEeprom(std::uint16_t start, std::uint16_t end) {
  const marrowen::CommandResult result = stack_.session.eraseEeprom(start, end);
  // The console tools pass no names, so finish reports them with empty names.
  finish(result);
  return result;
}

marrowen::CommandResult EditorController::readEeprom(std::uint8_t i2cAddress, std::uint16_t start,
                                                     std::uint16_t end) {
  const marrowen::CommandResult result = stack_.session.readEeprom(i2cAddress, start, end);
  finish(result);
  return result;
}

marrowen::CommandResult EditorController::rawSend(const QString& address, const QString& data) {
  const marrowen::CommandResult result = stack_.session.rawSend(address.toStdString(), data.toStdString());
  finish(result);
  return result;
}

marrowen::CommandResult EditorController::writeFirmware(std::span<const std::uint8_t> image, std::uint8_t number,
                                                        const std::function<void(int, int)>& progress) {
  // Flashing is entered only from Bootloader.
  if (state_ == ConnectionState::Bootloader) setState(ConnectionState::Flashing);
  const marrowen::CommandResult result = stack_.session.writeFirmware(image, number, progress);
  // A written image is followed by the restart, still flashing; a failed one ends here.
  if (!result && state_ == ConnectionState::Flashing) setState(ConnectionState::Bootloader);
  return result;
}

marrowen::FirmwareCheck EditorController::checkFirmware(std::span<const std::uint8_t> image, std::uint8_t number,
                                                        const std::function<void(int, int)>& progress) {
  const marrowen::FirmwareCheck check = stack_.session.checkFirmware(image, number, progress);
  // A match, or a flash that cannot be read back, keeps Flashing so that the restart can follow.
  // Differs and Failed return to Bootloader.
  const bool goes = check.outcome == marrowen::FirmwareCheck::Outcome::Matches ||
                    check.outcome == marrowen::FirmwareCheck::Outcome::Refused;
  if (!goes && state_ == ConnectionState::Flashing) setState(ConnectionState::Bootloader);
  return check;
}

marrowen::CommandResult EditorController::restartPedal(const std::function<void()>& beforeGo) {
  const marrowen::CommandResult result = stack_.session.restartPedal(beforeGo);
  // The restart ends Flashing whatever its outcome; the state stays Bootloader until
  // endUpgradeMode.
  if (state_ == ConnectionState::Flashing) setState(ConnectionState::Bootloader);
  return result;
}

void EditorController::finishUpgrade(const UpgradeSummary& summary) {
  settings_.firmwareVersion = summary.firmwareNumber;
  // Stays true until the next Request that returns a state.
  firmwareFromUpgrade_ = true;
  log(summary.text);
  endUpgradeMode(summary);
}

// Without a summary, lastUpgrade_ is cleared.
void EditorController::finishUpgrade() { endUpgradeMode(std::nullopt); }

void EditorController::endUpgradeMode(const std::optional<UpgradeSummary>& summary) {
  lastUpgrade_ = summary;
  // The pedal runs its application again: the link talks to it as such.
  stack_.connection.returnToApplication();
  upgradeMode_ = false;
  // The state is read back from the connection after the switch to the application.
  setState(connectionStateOf(stack_.connection.state()));
  emit upgradeFinished();
}

void EditorController::dropFlashFindings() {
  // Nothing is emitted when there is nothing to drop.
  if (flashFindings_.holds == FlashFindings::Holds::NotRead) return;
  flashFindings_ = {};
  emit flashFindingsChanged();
}

FlashFindings EditorController::examineFlash() {
  using Holds = FlashFindings::Holds;
  // Earlier findings are always dropped, even when the state then refuses the read.
  dropFlashFindings();
  if (state_ != ConnectionState::Bootloader) return flashFindings_;
  FlashFindings found;
  emit commandStarted(kReadFlash);
  const marrowen::MemoryRead record =
      stack_.session.readFlash(marrowen::kBootloaderCommands.firmwareNumberAddress, 8);
  const std::optional<std::uint8_t> number =
      record.outcome == marrowen::MemoryRead::Outcome::Ok ? marrowen::firmwareNumberInRecord(record.bytes) : std::nullopt;
  const std::optional<QByteArray> image =
      number ? readCarriedResource(QStringLiteral("FIRMWARE_%1").arg(*number)) : std::nullopt;
  // The cases are checked in order: refused read, failed read, no record, image not carried, then
  // the full comparison.
  if (record.outcome == marrowen::MemoryRead::Outcome::Refused) {
    found.holds = Holds::Unreadable;
    found.text = QStringLiteral("The pedal does not let its flash be read (read protection), so the editor cannot "
                                "tell which firmware it holds.");
  } else if (record.outcome != marrowen::MemoryRead::Outcome::Ok) {
    found.holds = Holds::ReadFailed;
    found.text = QStringLiteral("The pedal's flash could not be read. ") +
                 (record.failure.empty() ? QStringLiteral("The read was stopped.") : linkText(record.failure));
  } else if (!number) {
    found.holds = Holds::OtherFirmware;
    found.text = QStringLiteral("The pedal's flash holds no firmware record, so no firmware the editor knows (an "
                                "upgrade may have stopped before its end).");
  } else if (!image) {
    found.holds = Holds::OtherFirmware;
    found.text = QStringLiteral("The pedal's flash holds Firmware %1, which this editor does not carry.").arg(*number);
  } else {
    // The record alone is not enough: Go into an image with a wrong byte starts broken firmware.
    const auto* data = reinterpret_cast<const std::uint8_t*>(image->constData());
    const marrowen::FirmwareCheck check =
        stack_.session.checkFirmware({data, static_cast<std::size_t>(image->size())}, *number);
    // Only Matches yields KnownFirmware with a firmware number, which restartIntoFirmware needs.
    switch (check.outcome) {
      case marrowen::FirmwareCheck::Outcome::Matches:
        found.holds = Holds::KnownFirmware;
        found.firmware = *number;
        found.text = QStringLiteral("The pedal's flash holds Firmware %1.").arg(*number);
        break;
      case marrowen::FirmwareCheck::Outcome::Differs:
        found.holds = Holds::OtherFirmware;
        found.text = QStringLiteral("The pedal's flash does not hold a whole Firmware %1: ").arg(*number) +
                     linkText(check.text);
        break;
      case marrowen::FirmwareCheck::Outcome::Refused:
        found.holds = Holds::Unreadable;
        found.text = QStringLiteral("The pedal does not let its flash be read (read protection), so the editor "
                                    "cannot tell which firmware it holds.");
        break;
      case marrowen::FirmwareCheck::Outcome::Failed:
        found.holds = Holds::ReadFailed;
        found.text = QStringLiteral("The pedal's flash could not be read to its end. ") + linkText(check.text);
        break;
    }
  }
  // The status line is left to the findings; the busy cursor ends here.
  emit commandFinished({}, {});
  log(found.text);
  // A Disconnect (or a lost pedal) while the flash was read leaves nothing to offer.
  if (state_ == ConnectionState::Bootloader) flashFindings_ = found;
  // Both signals fire even when the findings were not kept.
  emit flashFindingsChanged();
  emit stateChanged();
  return found;
}

marrowen::CommandResult EditorController::restartIntoFirmware() {
  // Refused unless the state is Bootloader and the findings allow a restart. The Cancelled outcome
  // goes back without passing through finish, so no signal or dialog follows.
  if (state_ != ConnectionState::Bootloader || !flashFindings_.restartable())
    return {marrowen::Outcome::Cancelled, {}};
  const int firmware = flashFindings_.firmware;
  const CommandNames names{
      QStringLiteral("Restart"),
      QStringLiteral("The pedal restarted into Firmware %1: click Request to read its settings").arg(firmware)};
  emit commandStarted(names);
  const marrowen::CommandResult go = stack_.session.startFirmware();
  if (!go) {
    // An empty message stays empty, so finish shows no dialog for it.
    const marrowen::CommandResult told{
        go.outcome, go.message.empty() ? std::string()
                                       : "The pedal did not restart: " + go.message +
                                             " It still waits in its bootloader; click \"Restart the pedal\" again, "
                                             "or switch the pedal off and on."};
    finish(told, names);
    return told;
  }
  log(QStringLiteral("The pedal was restarted into Firmware %1.").arg(firmware));
  // The pedal runs its application again: the link talks to it as such.
  stack_.connection.returnToApplication();
  upgradeMode_ = false;
  setState(connectionStateOf(stack_.connection.state()));
  emit connectionChanged();
  // finish runs after the state change, so the done text reaches the status line last.
  finish(go, names);
  return go;
}
