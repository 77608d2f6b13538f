/*
 * Builds each message to the pedal's application as a byte vector that starts with its opcode
 * byte, and adds the log lines that go with it. Every builder starts from message(), adds the rest
 * through ByteWriter's chained u8/u16/u32/append calls, and then take() hands the bytes over. The
 * assign builder is the one that changes the shared ParameterSet: resolving Control III can store
 * the selected tuning in a note cut's value. The parsers for the console's EEPROM, I2C and
 * raw-send fields give no message, or a refusal text, when a field does not fit.
 */
#include "core/pedal_messages.h"

#include "core/byte_writer.h"
#include "core/hex_text.h"

namespace marrowen {

namespace {

// Accepts only 1 up to count - 1, so item 0 and any negative or too large item fall through to
// kNotAssignedCode; the level and note cut tables are then indexed with item - 1.
bool inRange(int item, std::size_t count) { return item > 0 && static_cast<std::size_t>(item) < count; }

// Resolves one slot's combo item to the 16-bit address sent for it: a level parameter's address, a
// note cut's assignable address or a remote code. An item outside its list gives kNotAssignedCode.
// Takes parameters by non-const reference because of the Control III side effect.
std::uint16_t SlotAddress(ControlSlot slot, int item, ParameterSet& parameters, std::uint8_t selectedTuning) {
  switch (slot) {
    case ControlSlot::One:
    case ControlSlot::Two:
      if (!inRange(item, kLevelControlItems.size())) break;
      return parameters.address(kLevelControlParameters[static_cast<std::size_t>(item - 1)]);
    case ControlSlot::Three:
    case ControlSlot::Four: {
      if (!inRange(item, kNoteCutControlItems.size())) break;
      auto& parameter = parameters.assignableOf(kNoteCutControlParameters[static_cast<std::size_t>(item - 1)]);
      // Only Control III carries the selected tuning into the note cut value.
      if (slot == ControlSlot::Three && selectedTuning != 0)
        parameter.value = static_cast<std::uint32_t>(selectedTuning) << 8;
      // The address is read after the value may have been replaced; for example, tuning item 3
      // stores 3 << 8 = 0x300 as the note cut's value.
      return parameter.address;
    }
    case ControlSlot::Remote:
      if (!inRange(item, kRemoteItems.size())) break;
      return static_cast<std::uint16_t>(kRemoteCodes[static_cast<std::size_t>(item)]);
  }
  return static_cast<std::uint16_t>(kNotAssignedCode);
}

// Every message starts here with its opcode as the first byte, and the builders chain the rest
// onto the returned writer.
ByteWriter message(Opcode opcode) {
  ByteWriter writer;
  writer.u8(static_cast<std::uint8_t>(opcode));
  return writer;
}

}  // namespace

std::string PedalMessage::hex() const { return bytesToHex(bytes); }

PedalMessage buildStateRequest() { return {message(Opcode::StateRequest).u8(0).take(), {}}; }

PedalMessage buildUploadPreamble() { return {message(Opcode::UploadPreamble).u8(0).take(), {}}; }

// Seven bytes: the opcode, 2 address bytes and 4 value bytes. The log stays empty, so live writes
// add nothing to it.
PedalMessage parameterWrite(std::uint16_t address, std::uint32_t value) {
  return {message(Opcode::ParameterWrite).u16(address).u32(value).take(), {}};
}

// The bytes are built first so that the log line can quote them in hex.
PedalMessage loggedParameterWrite(std::uint16_t address, std::uint32_t value) {
  PedalMessage write = parameterWrite(address, value);
  write.log.push_back({"write to DSP msg: " + write.hex()});
  return write;
}

// Writes all slot flags first, then all slot addresses, in slot order; with five slots that is 1 +
// 5 + 2 × 5 = 16 bytes. May change parameters through SlotAddress.
PedalMessage buildAssignMessage(const SlotItems& items, ParameterSet& parameters, std::uint8_t selectedTuning) {
  ByteWriter writer = message(Opcode::Assign);
  // A slot's flag follows its combo box, as controlAssigned does.
  for (int item : items) writer.u8(item != kNotAssignedItem ? 1 : 0);
  // The loop counter is cast to ControlSlot and also indexes items, so the enum's values must
  // follow the slot order of items.
  for (int slot = 0; slot < kControlCount; ++slot)
    writer.u16(SlotAddress(static_cast<ControlSlot>(slot), items[static_cast<std::size_t>(slot)], parameters,
                           selectedTuning));
  PedalMessage assign{writer.take(), {}};
  // The byte count is logged before the hex of the same bytes.
  assign.log.push_back({"lenght of assign message in bytes: " + std::to_string(assign.bytes.size())});
  assign.log.push_back({"assign message: " + assign.hex()});
  return assign;
}

// Two flag bytes follow the opcode, short press first, each 1 when its choice is set.
PedalMessage buildFootswitchMessage(FootswitchChoice choice) {
  PedalMessage footswitch{message(Opcode::Footswitch)
                              .u8(choice.shortPressChangePreset ? 1 : 0)
                              .u8(choice.longPressBypass ? 1 : 0)
                              .take(),
                          {}};
  footswitch.log.push_back({"footswitch behaviour message: " + footswitch.hex()});
  // The bare hex repeats the bytes of the line above on a line of its own.
  footswitch.log.push_back({footswitch.hex()});
  return footswitch;
}

// Writes one 32-bit value per assignable parameter in block order, so five of them give 1 + 5 × 4
// = 21 bytes.
PedalMessage buildStoreSettingsMessage(const ParameterSet& parameters) {
  ByteWriter writer = message(Opcode::StoreSettings);
  for (const auto& parameter : parameters.assignable) writer.u32(parameter.value);
  PedalMessage store{writer.take(), {}};
  store.log.push_back({"Store settings message (HEX): " + store.hex()});
  // The size is logged as a bare number after the hex line.
  store.log.push_back({std::to_string(store.bytes.size())});
  return store;
}

// The cast keeps the two's-complement bit pattern, so a variation of -5 goes out as 0xFB.
PedalMessage buildTuningMessage(std::uint8_t selectedTuning, std::int8_t pitchVariation) {
  PedalMessage tuning{message(Opcode::Tuning).u8(selectedTuning).u8(static_cast<std::uint8_t>(pitchVariation)).take(),
                      {}};
  tuning.log.push_back({"Tuning Message: " + tuning.hex()});
  return tuning;
}

// The index is the channel code: 0 for OMNI, then 1..16 for the numbered channels.
std::array<std::string, kMidiChannelItemCount> midiChannelItems() {
  std::array<std::string, kMidiChannelItemCount> items;
  items[0] = "OMNI";
  for (int channel = 1; channel < kMidiChannelItemCount; ++channel)
    items[static_cast<std::size_t>(channel)] = std::to_string(channel);
  return items;
}

// Finds the item by exact text and sends its index as the code, so "OMNI" gives 0 and "12" gives
// 12. Text not in the menu, even " 12", gives none.
std::optional<PedalMessage> buildMidiChannelMessage(std::string_view itemText) {
  const auto items = midiChannelItems();
  for (int code = 0; code < kMidiChannelItemCount; ++code) {
    if (items[static_cast<std::size_t>(code)] != itemText) continue;
    PedalMessage midi{message(Opcode::MidiChannel).u8(static_cast<std::uint8_t>(code)).take(), {}};
    // This line is added without scrolling the log; the hex line after it scrolls.
    midi.log.push_back({"Midi channel: " + std::string(itemText), false});
    midi.log.push_back({midi.hex()});
    return midi;
  }
  return std::nullopt;
}

namespace {
// Shared by the EEPROM messages: logs the byte count first, then the hex.
PedalMessage countedMessage(std::vector<std::uint8_t> bytes) {
  PedalMessage counted{std::move(bytes), {}};
  counted.log.push_back({std::to_string(counted.bytes.size())});
  counted.log.push_back({counted.hex()});
  return counted;
}

// The length must match exactly and every character must be a hex digit for hexDigitValue; an
// empty text passes only when digits is 0.
bool isHexOfLength(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return false;
  for (char c : text)
    if (hexDigitValue(c) < 0) return false;
  return true;
}

// Parses an optional sign followed by decimal digits, with no spaces. The 9-character cap keeps
// the value at or below 999,999,999, so the accumulation cannot overflow int. A lone sign or any
// other character gives none.
std::optional<int> decimalField(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t i = 0;
  // The post-increment skips the sign only when there is one: "-12" sets negative and starts at
  // index 1, "+12" starts at 1 unsigned, and "12" starts at 0.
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

// Five bytes: opcode, start, end. The range is taken as given; eepromRangeOf is where the field
// text is checked.
PedalMessage buildEepromEraseMessage(std::uint16_t start, std::uint16_t end) {
  return countedMessage(message(Opcode::EepromErase).u16(start).u16(end).take());
}

PedalMessage buildEepromReadMessage(std::uint8_t i2cAddress, std::uint16_t start, std::uint16_t end) {
  return countedMessage(message(Opcode::EepromRead).u8(i2cAddress).u16(start).u16(end).take());
}

// Exactly two hex digits, high digit first: "50" → 5 × 16 + 0 = 80, and "51" → 81.
std::optional<std::uint8_t> i2cAddressOf(std::string_view text) {
  if (!isHexOfLength(text, 2)) return std::nullopt;
  return static_cast<std::uint8_t>(hexDigitValue(text[0]) * 16 + hexDigitValue(text[1]));
}

namespace {

// Built piece by piece: "'" + std::string&& trips GCC 12's -Wrestrict.
std::string notAnIntegerText(std::string_view text) {
  std::string message = "'";
  message += text;
  message += "' is not a valid integer value";
  return message;
}

}  // namespace

// The start field is checked first, so when both fields are bad the refusal quotes the start text.
// Once accepted, 0 ≤ start ≤ end ≤ kEepromLastAddress, which keeps both 16-bit casts lossless. For
// example, "100" and "50" are refused because the end lies below the start.
EepromRange eepromRangeOf(std::string_view startText, std::string_view endText) {
  const std::optional<int> start = decimalField(startText);
  if (!start) return {std::nullopt, notAnIntegerText(startText)};
  const std::optional<int> end = decimalField(endText);
  if (!end) return {std::nullopt, notAnIntegerText(endText)};
  if (*start < 0 || *end > kEepromLastAddress || *end < *start)
    return {std::nullopt, "The EEPROM addresses run from 0 to " + std::to_string(kEepromLastAddress) +
                              " and the end address must not be below the start address."};
  return {std::pair{static_cast<std::uint16_t>(*start), static_cast<std::uint16_t>(*end)}, {}};
}

// Both lengths and digits are checked before converting, so the dereferences below see whole hex
// pairs. The converted address and data bytes follow the opcode in text order, matching
// parameterWrite's layout.
std::optional<PedalMessage> buildRawSendMessage(std::string_view address, std::string_view data) {
  if (!isHexOfLength(address, 4) || !isHexOfLength(data, 8)) return std::nullopt;
  const std::vector<std::uint8_t> addressBytes = *hexTextToBytes(address);
  const std::vector<std::uint8_t> dataBytes = *hexTextToBytes(data);
  PedalMessage raw{message(Opcode::ParameterWrite).append(addressBytes).append(dataBytes).take(), {}};
  raw.log.push_back({raw.hex()});
  return raw;
}

}  // namespace marrowen
