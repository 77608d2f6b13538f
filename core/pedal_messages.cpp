#include "core/pedal_messages.h"

#include "core/hex_text.h"

namespace marrowen {

namespace {

bool InRange(int item, std::size_t count) { return item > 0 && static_cast<std::size_t>(item) < count; }

std::string SlotAddressText(ControlSlot slot, int item, ParameterSet& parameters, std::uint8_t selected_tuning) {
  switch (slot) {
    case ControlSlot::One:
    case ControlSlot::Two:
      if (!InRange(item, kLevelControlItems.size())) break;
      return hexField(parameters.address(kLevelControlParameters[static_cast<std::size_t>(item - 1)]), 4);
    case ControlSlot::Three:
    case ControlSlot::Four: {
      if (!InRange(item, kNoteCutControlItems.size())) break;
      auto& parameter = parameters.assignableOf(kNoteCutControlParameters[static_cast<std::size_t>(item - 1)]);
      // Only Control III carries the selected tuning into the note cut value.
      if (slot == ControlSlot::Three && selected_tuning != 0)
        parameter.value = static_cast<std::uint32_t>(selected_tuning) << 8;
      return hexField(parameter.address, 4);
    }
    case ControlSlot::Remote:
      if (!InRange(item, kRemoteItems.size())) break;
      return hexField(kRemoteCodes[static_cast<std::size_t>(item)], 4);
  }
  return hexField(kNotAssignedCode, 4);
}

}  // namespace

std::string parameterWriteText(std::uint16_t address, std::uint32_t value) {
  return "01" + hexField(address, 4) + hexField(value, 8);
}

PedalMessage loggedParameterWrite(std::uint16_t address, std::uint32_t value) {
  PedalMessage message{parameterWriteText(address, value), {}};
  message.log.push_back({"write to DSP msg: " + message.text});
  return message;
}

PedalMessage buildAssignMessage(const SlotItems& items, ParameterSet& parameters, std::uint8_t selected_tuning) {
  PedalMessage message{"04", {}};
  // A slot's flag follows its combo box, as controlAssigned does.
  for (int item : items) message.text += item != kNotAssignedItem ? "01" : "00";
  for (int slot = 0; slot < kControlCount; ++slot)
    message.text += SlotAddressText(static_cast<ControlSlot>(slot), items[static_cast<std::size_t>(slot)], parameters,
                                    selected_tuning);
  message.log.push_back({"lenght of assign message in bytes: " + std::to_string(message.byteCount())});
  message.log.push_back({"assign message: " + message.text});
  return message;
}

PedalMessage buildFootswitchMessage(FootswitchChoice choice) {
  PedalMessage message{"08", {}};
  message.text += choice.short_press_change_preset ? "01" : "00";
  message.text += choice.long_press_bypass ? "01" : "00";
  message.log.push_back({"footswitch behaviour message: " + message.text});
  message.log.push_back({message.text});
  return message;
}

PedalMessage buildStoreSettingsMessage(const ParameterSet& parameters) {
  PedalMessage message{"03", {}};
  for (const auto& parameter : parameters.assignable) message.text += hexField(parameter.value, 8);
  message.log.push_back({"Store settings message (HEX): " + message.text});
  message.log.push_back({std::to_string(message.byteCount())});
  return message;
}

PedalMessage buildTuningMessage(std::uint8_t selected_tuning, std::int8_t pitch_variation) {
  PedalMessage message{"09" + hexField(selected_tuning, 2) + hexField(static_cast<std::uint8_t>(pitch_variation), 2),
                       {}};
  message.log.push_back({"Tuning Message: " + message.text});
  return message;
}

std::array<std::string, kMidiChannelItemCount> midiChannelItems() {
  std::array<std::string, kMidiChannelItemCount> items;
  items[0] = "OMNI";
  for (int channel = 1; channel < kMidiChannelItemCount; ++channel)
    items[static_cast<std::size_t>(channel)] = std::to_string(channel);
  return items;
}

std::optional<PedalMessage> buildMidiChannelMessage(std::string_view item_text) {
  const auto items = midiChannelItems();
  for (int code = 0; code < kMidiChannelItemCount; ++code) {
    if (items[static_cast<std::size_t>(code)] != item_text) continue;
    PedalMessage message{"07" + hexField(static_cast<std::uint64_t>(code), 2), {}};
    message.log.push_back({"Midi channel: " + std::string(item_text), false});
    message.log.push_back({message.text});
    return message;
  }
  return std::nullopt;
}

}  // namespace marrowen
