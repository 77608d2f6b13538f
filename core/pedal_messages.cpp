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

std::string opcodeText(Opcode opcode) { return hexField(static_cast<std::uint8_t>(opcode), 2); }

std::vector<std::uint8_t> PedalMessage::bytes() const {
  std::vector<std::uint8_t> out(byteCount());
  out.resize(hexPairsToBytes(text, out.data(), out.size()));
  return out;
}

PedalMessage buildStateRequest() { return {opcodeText(Opcode::StateRequest) + "00", {}}; }

PedalMessage buildUploadPreamble() { return {opcodeText(Opcode::UploadPreamble) + "00", {}}; }

std::string parameterWriteText(std::uint16_t address, std::uint32_t value) {
  return opcodeText(Opcode::ParameterWrite) + hexField(address, 4) + hexField(value, 8);
}

PedalMessage loggedParameterWrite(std::uint16_t address, std::uint32_t value) {
  PedalMessage message{parameterWriteText(address, value), {}};
  message.log.push_back({"write to DSP msg: " + message.text});
  return message;
}

PedalMessage buildAssignMessage(const SlotItems& items, ParameterSet& parameters, std::uint8_t selected_tuning) {
  PedalMessage message{opcodeText(Opcode::Assign), {}};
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
  PedalMessage message{opcodeText(Opcode::Footswitch), {}};
  message.text += choice.short_press_change_preset ? "01" : "00";
  message.text += choice.long_press_bypass ? "01" : "00";
  message.log.push_back({"footswitch behaviour message: " + message.text});
  message.log.push_back({message.text});
  return message;
}

PedalMessage buildStoreSettingsMessage(const ParameterSet& parameters) {
  PedalMessage message{opcodeText(Opcode::StoreSettings), {}};
  for (const auto& parameter : parameters.assignable) message.text += hexField(parameter.value, 8);
  message.log.push_back({"Store settings message (HEX): " + message.text});
  message.log.push_back({std::to_string(message.byteCount())});
  return message;
}

PedalMessage buildTuningMessage(std::uint8_t selected_tuning, std::int8_t pitch_variation) {
  PedalMessage message{opcodeText(Opcode::Tuning) + hexField(selected_tuning, 2) + hexField(static_cast<std::uint8_t>(pitch_variation), 2),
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
    PedalMessage message{opcodeText(Opcode::MidiChannel) + hexField(static_cast<std::uint64_t>(code), 2), {}};
    message.log.push_back({"Midi channel: " + std::string(item_text), false});
    message.log.push_back({message.text});
    return message;
  }
  return std::nullopt;
}

namespace {
PedalMessage countedMessage(std::string text) {
  PedalMessage message{std::move(text), {}};
  message.log.push_back({std::to_string(message.byteCount())});
  message.log.push_back({message.text});
  return message;
}

bool isHexOfLength(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return false;
  for (char c : text)
    if (hexDigitValue(c) < 0) return false;
  return true;
}

std::optional<int> decimalField(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t i = 0;
  const bool negative = text[0] == '-' || text[0] == '+' ? (text[i++] == '-') : false;
  if (i == text.size()) return std::nullopt;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}
}  // namespace

PedalMessage buildEepromEraseMessage(std::uint16_t start, std::uint16_t end) {
  return countedMessage(opcodeText(Opcode::EepromErase) + hexField(start, 4) + hexField(end, 4));
}

PedalMessage buildEepromReadMessage(std::string_view i2cAddress, std::uint16_t start, std::uint16_t end) {
  return countedMessage(opcodeText(Opcode::EepromRead) + std::string(i2cAddress) + hexField(start, 4) +
                        hexField(end, 4));
}

EepromRange eepromRangeOf(std::string_view startText, std::string_view endText) {
  const std::optional<int> start = decimalField(startText);
  if (!start) return {std::nullopt, "'" + std::string(startText) + "' is not a valid integer value"};
  const std::optional<int> end = decimalField(endText);
  if (!end) return {std::nullopt, "'" + std::string(endText) + "' is not a valid integer value"};
  if (*start < 0 || *end > kEepromLastAddress || *end < *start)
    return {std::nullopt, "The EEPROM addresses run from 0 to " + std::to_string(kEepromLastAddress) +
                              " and the end address must not be below the start address."};
  return {std::pair{static_cast<std::uint16_t>(*start), static_cast<std::uint16_t>(*end)}, {}};
}

std::optional<PedalMessage> buildRawSendMessage(std::string_view address, std::string_view data) {
  if (!isHexOfLength(address, 4) || !isHexOfLength(data, 8)) return std::nullopt;
  PedalMessage message{opcodeText(Opcode::ParameterWrite) + std::string(address) + std::string(data), {}};
  message.log.push_back({message.text});
  return message;
}

}  // namespace marrowen
