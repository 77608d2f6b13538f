#pragma once
// The messages to the pedal's application as bytes, with the log lines written for them
// (where a message is logged, as upper-case hex). Nothing here sends.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/control_slots.h"
#include "core/parameter_model.h"

namespace marrowen {

struct LogLine {
  std::string text;
  bool scroll = true;  // false: appended without scrolling the log to its end

  bool operator==(const LogLine&) const = default;
};

// The first byte of every message to the pedal's application.
enum class Opcode : std::uint8_t {
  ParameterWrite = 0x01,
  StateRequest = 0x02,
  StoreSettings = 0x03,
  Assign = 0x04,
  MidiChannel = 0x07,
  Footswitch = 0x08,
  Tuning = 0x09,
  EepromErase = 0x0B,
  EepromRead = 0x0C,
  UploadPreamble = 0x0D,
  TuningData = 0x0E,
};
struct PedalMessage {
  std::vector<std::uint8_t> bytes;  // what goes on the wire
  std::vector<LogLine> log;         // written in this order before any question or send

  // The bytes as upper-case hex, two digits each, for log lines.
  std::string hex() const;
};

// Questions asked before a message that changes what the pedal keeps.
inline constexpr std::string_view kAskUploadAssignments = "Upload Assignments?";
inline constexpr std::string_view kAskSaveParameters = "Save Parameters to pedal?";
inline constexpr std::string_view kAskSetTuning = "Set new tuning?";

// Live parameter write: 01, the 16-bit address, the 32-bit value (7 bytes), not logged.
PedalMessage parameterWrite(std::uint16_t address, std::uint32_t value);
// The same message as sent by the logged write: "write to DSP msg: " + its hex.
PedalMessage loggedParameterWrite(std::uint16_t address, std::uint32_t value);

// State request (02 00), answered by the state reply.
PedalMessage buildStateRequest();
// Upload preamble (2 bytes, not logged), sent ahead of an algorithm image or tuning data.
PedalMessage buildUploadPreamble();

// Assign message (16 bytes) from the slots' selected items. A note cut put on Control III
// while a tuning is selected takes the tuning index << 8 as its value in `parameters`.
// An item index outside a slot's list counts as "Not Assigned".
PedalMessage buildAssignMessage(const SlotItems& items, ParameterSet& parameters, std::uint8_t selectedTuning);

// Footswitch behaviour message (3 bytes); logged once by the builder and once more by
// the sender.
PedalMessage buildFootswitchMessage(FootswitchChoice choice);

// Store-settings message (21 bytes): "03" + the five assignable values in block order;
// logged with the text, then the byte count alone.
PedalMessage buildStoreSettingsMessage(const ParameterSet& parameters);

// Tuning message (3 bytes): "09" + tuning index + pitch variation as a two's-complement byte.
PedalMessage buildTuningMessage(std::uint8_t selectedTuning, std::int8_t pitchVariation);

// Items of the MIDI channel menu: "OMNI", then "1".."16".
inline constexpr int kMidiChannelItemCount = 17;
std::array<std::string, kMidiChannelItemCount> midiChannelItems();
// MIDI channel message (2 bytes) for a menu item's text; none for any other text.
std::optional<PedalMessage> buildMidiChannelMessage(std::string_view itemText);

// EEPROM tools of the console. Erase: "0B" + start + end (5 bytes); read: "0C" + the
// I2C address + start + end (6 bytes). Each is logged as its byte count, then its hex.
inline constexpr int kEepromLastAddress = 16383;
PedalMessage buildEepromEraseMessage(std::uint16_t start, std::uint16_t end);
PedalMessage buildEepromReadMessage(std::uint8_t i2cAddress, std::uint16_t start, std::uint16_t end);
// The EEPROM's I2C address as the console and the terminal program name it ("50", "51"):
// two hex digits.
std::optional<std::uint8_t> i2cAddressOf(std::string_view text);
// The range the address fields give, or the message that refuses them.
struct EepromRange {
  std::optional<std::pair<std::uint16_t, std::uint16_t>> range;
  std::string refusal;
};
EepromRange eepromRangeOf(std::string_view startText, std::string_view endText);

// Raw send: 01 + the address (4 hex digits) + the data (8 hex digits), 7 bytes, logged
// as hex; none unless both fields are hex of exactly that length.
std::optional<PedalMessage> buildRawSendMessage(std::string_view address, std::string_view data);
inline constexpr std::string_view kRawSendRefusal =
    "Send needs an address of 4 and data of 8 hexadecimal digits, for example 0012 and 00400000.";

}  // namespace marrowen
