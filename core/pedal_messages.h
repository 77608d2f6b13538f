#pragma once
// The effect-parameter messages to the pedal as upper-case hex text, with the log lines
// their handlers write. Nothing here sends; the caller sends `text` as byteCount() bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/control_slots.h"
#include "core/parameter_model.h"

namespace marrowen {

struct LogLine {
  std::string text;
  bool scroll = true;  // false: appended without scrolling the log to its end

  bool operator==(const LogLine&) const = default;
};

struct PedalMessage {
  std::string text;           // hex command text, two digits per byte
  std::vector<LogLine> log;   // written in this order before any question or send

  std::size_t byteCount() const { return text.size() / 2; }
};

// Questions asked before a message that changes what the pedal keeps.
inline constexpr std::string_view kAskUploadAssignments = "Upload Assignments?";
inline constexpr std::string_view kAskSaveParameters = "Save Parameters to pedal?";
inline constexpr std::string_view kAskSetTuning = "Set new tuning?";

// Live parameter write: "01" + 4-digit address + 8-digit value (7 bytes), not logged.
std::string parameterWriteText(std::uint16_t address, std::uint32_t value);
// The same message as sent by the logged write: "write to DSP msg: " + text.
PedalMessage loggedParameterWrite(std::uint16_t address, std::uint32_t value);

// State request, answered by the state reply.
inline constexpr std::string_view kStateRequestText = "0200";

// Assign message (16 bytes) from the slots' selected items. A note cut put on Control III
// while a tuning is selected takes the tuning index << 8 as its value in `parameters`.
// An item index outside a slot's list counts as "Not Assigned".
PedalMessage buildAssignMessage(const SlotItems& items, ParameterSet& parameters, std::uint8_t selected_tuning);

// Footswitch behaviour message (3 bytes); logged once by the builder and once more by
// the sender.
PedalMessage buildFootswitchMessage(FootswitchChoice choice);

// Store-settings message (21 bytes): "03" + the five assignable values in block order;
// logged with the text, then the byte count alone.
PedalMessage buildStoreSettingsMessage(const ParameterSet& parameters);

// Tuning message (3 bytes): "09" + tuning index + pitch variation as a two's-complement byte.
PedalMessage buildTuningMessage(std::uint8_t selected_tuning, std::int8_t pitch_variation);

// Items of the MIDI channel menu: "OMNI", then "1".."16".
inline constexpr int kMidiChannelItemCount = 17;
std::array<std::string, kMidiChannelItemCount> midiChannelItems();
// MIDI channel message (2 bytes) for a menu item's text; none for any other text.
std::optional<PedalMessage> buildMidiChannelMessage(std::string_view item_text);

}  // namespace marrowen
