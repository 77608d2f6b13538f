/*
 * Emulates the pedal's side of the serial line. onByte routes each byte to the bootloader
 * component while it runs, to the image receiver after a preamble, or else to the application,
 * which collects a command to the fixed length that commandLength gives for its first byte and
 * then executes it. Commands change PedalState, the parameter memory or the EEPROM arrays. The
 * state request and the EEPROM read answer in decimal lines through answerLines, which applies the
 * ReplyFaults before send. The block of fifteen values maps through kBlockWord onto the current
 * header's addresses, so an uploaded image with a new header changes the addresses the block
 * reads.
 */
#include "pedal/emulated_pedal.h"

#include <algorithm>
#include <string>

namespace marrowen::pedal {

namespace {

// Length of each application command, its first byte included (0 = unknown command).
std::size_t commandLength(std::uint8_t code) {
  // A 0 here makes applicationByte drop the byte, but only when it would start a command; inside a
  // command every byte is data.
  switch (code) {
    case 0x01: return 7;    // live parameter write: address, value
    case 0x02: return 2;    // state request
    case 0x03: return 21;   // store settings: five values
    case 0x04: return 16;   // assignments: five flags, five addresses
    case 0x07: return 2;    // MIDI channel
    case 0x08: return 3;    // footswitch behaviour: short press, long press
    case 0x09: return 3;    // tuning: index, pitch variation
    case 0x0B: return 5;    // EEPROM erase: start, end
    case 0x0C: return 6;    // EEPROM read: I2C address, start, end
    case 0x0D: return 2;    // upload preamble
    case 0x0E: return 641;  // tuning data
    default: return 0;
  }
}

// Big-endian: the bytes 12 34 give 0x1234. Each command's fixed length keeps `at + 1` inside the
// message.
std::uint16_t word16(const std::vector<std::uint8_t>& m, std::size_t at) {
  return static_cast<std::uint16_t>(m[at] << 8 | m[at + 1]);
}

// Big-endian: 00 40 00 00 gives 0x00400000.
std::uint32_t word32(const std::vector<std::uint8_t>& m, std::size_t at) {
  return static_cast<std::uint32_t>(m[at]) << 24 | static_cast<std::uint32_t>(m[at + 1]) << 16 |
         static_cast<std::uint32_t>(m[at + 2]) << 8 | m[at + 3];
}

// Header word (1-based) of each value of the state reply's block; 0 for "Range".
constexpr int kBlockWord[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 13, 14, 15, 16, 17};

}  // namespace

// Both EEPROMs start with every byte at 0xFF.
EmulatedPedal::EmulatedPedal(Clock& clock, EmulatedPedalOptions options,
                             std::unique_ptr<BootloaderSide> bootloader)
    : UartDevice(clock, options.timed),
      options_(options),
      bootloader_(std::move(bootloader)),
      eeprom50_(kEepromSize, 0xFF),
      eeprom51_(kEepromSize, 0xFF) {
  // The header must be set before the loop, which uses it to find addresses. For example, index 0
  // maps to word 1, that is header[0] = 0x000B, so parameterMemory[0x000B] = 0x007FE000, and index
  // 9 maps to word 0, so rangeValue becomes 11.
  state_.header = kFactoryHeader;
  // Factory sound: levels as multiples of 8192, switches and step counts as small numbers.
  const std::uint32_t factory[15] = {0x007FE000, 0x00400000, 0x00600000, 0x00200000, 0x00400000,
                                     12,         8,          0x00100000, 0,          11,
                                     0x00400000, 0x00400000, 0,          0,          0};
  for (int i = 0; i < 15; ++i) {
    if (kBlockWord[i] == 0)
      state_.rangeValue = factory[i];
    else
      state_.parameterMemory[state_.header[kBlockWord[i] - 1]] = factory[i];
  }
  // Without a bootloader component, startInBootloader has no effect.
  if (options_.startInBootloader && bootloader_) {
    inBootloader_ = true;
    bootloader_->enter();
  }
}

// Uses find rather than operator[], so reading an unwritten address adds no entry.
std::uint32_t EmulatedPedal::parameter(std::uint16_t address) const {
  auto it = state_.parameterMemory.find(address);
  return it == state_.parameterMemory.end() ? 0 : it->second;
}

// `index` must be in 0..14; kBlockWord is indexed without a check.
std::uint32_t EmulatedPedal::blockValue(int index) const {
  const int word = kBlockWord[index];
  return word == 0 ? state_.rangeValue : parameter(state_.header[word - 1]);
}

void EmulatedPedal::setBlockValue(int index, std::uint32_t value) {
  const int word = kBlockWord[index];
  if (word == 0)
    state_.rangeValue = value;
  else
    state_.parameterMemory[state_.header[word - 1]] = value;
}

// Any address other than 0x51 selects eeprom50_; execute lets only 0x50 and 0x51 through.
std::vector<std::uint8_t>& EmulatedPedal::eeprom(std::uint8_t i2cAddress) {
  return i2cAddress == 0x51 ? eeprom51_ : eeprom50_;
}

// 1 firmware byte, 2 algorithm-version bytes, effect, footswitch, 5 flags, 10 address bytes and
// the tuning index make 21 entries; the 15 block values at 4 bytes each add 60, for 81, which is
// kStateEntries.
std::vector<std::uint8_t> EmulatedPedal::stateEntries() const {
  std::vector<std::uint8_t> e;
  e.push_back(state_.firmwareVersion);
  e.push_back(static_cast<std::uint8_t>(state_.algorithmVersion >> 8));
  e.push_back(static_cast<std::uint8_t>(state_.algorithmVersion));
  e.push_back(state_.effectNumber);
  e.push_back(state_.footswitchCode);
  for (std::uint8_t f : state_.assignedFlags) e.push_back(f);
  for (std::uint16_t a : state_.assignedAddresses) {
    e.push_back(static_cast<std::uint8_t>(a >> 8));
    e.push_back(static_cast<std::uint8_t>(a));
  }
  e.push_back(state_.tuningIndex);
  for (int i = 0; i < 15; ++i) {
    const std::uint32_t v = blockValue(i);
    for (int shift = 24; shift >= 0; shift -= 8) e.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  return e;
}

// For example, atUs 10000, timed, answerDelayUs 3000 and extraDelayMs 2 give 15000; extraDelayMs
// applies even when the wire is untimed.
std::int64_t EmulatedPedal::answerAt(std::int64_t atUs) const {
  return atUs + (timed() ? options_.answerDelayUs : 0) + replyFaults_.extraDelayMs * 1000;
}

// Drops any half-received command, preamble or image; the stored state and the bootloader mode
// stay as they are.
void EmulatedPedal::restarted() {
  message_.clear();
  afterPreamble_ = false;
  receivingImage_ = false;
  image_.clear();
}

void EmulatedPedal::onByte(std::uint8_t byte, std::int64_t atUs) {
  if (inBootloader_) {
    bootloader_->onByte(byte, atUs, *this);
    // Checked after every byte. The application then starts with an empty command and takes the
    // firmware number only if the record exists.
    if (bootloader_->leftForApplication()) {
      inBootloader_ = false;
      message_.clear();
      if (auto firmware = bootloader_->firmwareNumber()) state_.firmwareVersion = *firmware;
    }
    return;
  }
  if (receivingImage_) {
    imageByte(byte, atUs);
    return;
  }
  applicationByte(byte, atUs);
}

void EmulatedPedal::applicationByte(std::uint8_t byte, std::int64_t atUs) {
  if (message_.empty()) {
    // Only at a command start. The 0x7F is also passed on, so the bootloader counts it as its own
    // sync byte.
    if (byte == 0x7F && options_.syncEntersBootloader && bootloader_) {
      inBootloader_ = true;
      afterPreamble_ = false;
      bootloader_->enter();
      bootloader_->onByte(byte, atUs, *this);
      return;
    }
    // The byte after a preamble decides: 0x0E starts the tuning-data command and any other byte
    // starts an image.
    if (afterPreamble_ && byte != 0x0E) {
      // An algorithm image follows the preamble; its first three bytes give its length.
      afterPreamble_ = false;
      receivingImage_ = true;
      image_.clear();
      imageByte(byte, atUs);
      return;
    }
    // The preamble affects only the one byte that follows it.
    afterPreamble_ = false;
    if (commandLength(byte) == 0) return;  // not a command: dropped
  }
  message_.push_back(byte);
  // For example, 0x02 and one more byte reach length 2 and run the state request, while 0x0E
  // collects 641 bytes: the code and 640 bytes of data.
  if (message_.size() == commandLength(message_[0])) {
    execute(atUs);
    message_.clear();
  }
}

void EmulatedPedal::imageByte(std::uint8_t byte, std::int64_t atUs) {
  image_.push_back(byte);
  if (image_.size() < 3) return;
  // The three big-endian length bytes count themselves, so 00 01 00 means 256 bytes in all. The
  // floor of 3 ends an image that announces 0 to 2 bytes right after its length bytes.
  const std::size_t announced = std::max<std::size_t>(
      3, static_cast<std::size_t>(image_[0]) << 16 | static_cast<std::size_t>(image_[1]) << 8 | image_[2]);
  if (image_.size() < announced) return;
  receivingImage_ = false;
  // 3 length bytes plus 17 two-byte header words need 37 bytes; a shorter image leaves the header
  // unchanged.
  if (image_.size() >= 37) {
    for (std::size_t k = 0; k < 17; ++k) state_.header[k] = word16(image_, 3 + 2 * k);
  }
  state_.lastImage = std::move(image_);
  // A moved-from vector has an unspecified state, so clear() makes it empty again.
  image_.clear();
  ++state_.uploadsCompleted;
  if (!replyFaults_.noise.empty())
    send(replyFaults_.noise, answerAt(atUs));
  else
    send("Upload complete\r\n", answerAt(atUs));
}

void EmulatedPedal::execute(std::int64_t atUs) {
  const std::vector<std::uint8_t>& m = message_;
  switch (m[0]) {
    case 0x01:
      state_.parameterMemory[word16(m, 1)] = word32(m, 3);
      break;
    case 0x02:
      // Counted before the turns are checked, so atRequest 1 applies on the first request. Turns
      // stay in the list and each applies only when its number comes up.
      ++state_.stateRequests;
      for (const KnobTurn& turn : state_.knobTurns)
        if (turn.atRequest == state_.stateRequests && turn.blockIndex >= 0 && turn.blockIndex < 15)
          setBlockValue(turn.blockIndex, turn.value);
      answerLines(stateEntries(), true, atUs);
      break;
    case 0x03:
      for (std::size_t i = 0; i < 5; ++i) {
        const std::uint32_t v = word32(m, 1 + 4 * i);
        state_.storedSettings[i] = v;
        // header[12..16] are block words 13 to 17, so the five values land on block indices 10 to
        // 14. Bytes 1 to 20 are also copied to the first 20 EEPROM bytes.
        state_.parameterMemory[state_.header[12 + i]] = v;
      }
      // The stored settings live at the start of the EEPROM.
      std::copy(m.begin() + 1, m.end(), eeprom50_.begin());
      break;
    case 0x04:
      for (std::size_t s = 0; s < 5; ++s) {
        state_.assignedFlags[s] = m[1 + s];
        state_.assignedAddresses[s] = word16(m, 6 + 2 * s);
      }
      break;
    case 0x07:
      state_.midiChannel = m[1];
      break;
    case 0x08:
      // For example, a short press of 1 and a long press of 0 give 2.
      state_.footswitchCode = static_cast<std::uint8_t>((m[1] ? 2 : 0) + (m[2] ? 1 : 0));
      break;
    case 0x09:
      state_.tuningIndex = m[1];
      // The byte is read as signed, so 0xFF gives -1.
      state_.pitchVariation = static_cast<std::int8_t>(m[2]);
      break;
    case 0x0B: {
      const std::uint16_t start = word16(m, 1), end = word16(m, 3);
      // Inclusive, on eeprom50_ only, with addresses wrapping modulo 16384; when start is above
      // end nothing is erased.
      for (std::uint32_t a = start; a <= end; ++a) eeprom50_[a % kEepromSize] = 0xFF;
      break;
    }
    case 0x0C: {
      if (m[1] != 0x50 && m[1] != 0x51) break;  // no EEPROM answers at that I2C address
      const std::uint16_t start = word16(m, 2), end = word16(m, 4);
      const std::vector<std::uint8_t>& rom = eeprom(m[1]);
      std::vector<std::uint8_t> entries;
      for (std::uint32_t a = start; a <= end; ++a) entries.push_back(rom[a % kEepromSize]);
      // A start above end gives no entries, so there is no answer.
      if (!entries.empty()) answerLines(entries, false, atUs);
      break;
    }
    case 0x0D:
      // The 00 byte is taken only as the command's second byte.
      afterPreamble_ = true;
      break;
    case 0x0E:
      state_.tuningData.assign(m.begin() + 1, m.end());
      break;
    default:
      break;
  }
}

void EmulatedPedal::answerLines(const std::vector<std::uint8_t>& entries, bool stateReply,
                                std::int64_t atUs) {
  // A shortReplyEntries value of 0 or more cuts state replies only.
  std::size_t count = entries.size();
  if (stateReply && replyFaults_.shortReplyEntries >= 0)
    count = std::min(count, static_cast<std::size_t>(replyFaults_.shortReplyEntries));
  std::vector<std::uint8_t> wire;
  std::size_t pauseAt = 0;  // where the pause falls in `wire`; 0: no pause
  // The pause must fall before the last entry so the tail is not empty; pausedReplies of -1 counts
  // as nonzero, so every reply pauses.
  const bool paused = stateReply && replyFaults_.pauseAfterEntries > 0 && replyFaults_.pausedReplies != 0 &&
                      static_cast<std::size_t>(replyFaults_.pauseAfterEntries) < count;
  for (std::size_t i = 0; i < count; ++i) {
    // pauseAfterEntries is above 0 here, so pauseAt is above 0 and 0 can mean no pause.
    if (paused && static_cast<int>(i) == replyFaults_.pauseAfterEntries) pauseAt = wire.size();
    const std::string digits = std::to_string(entries[i]);
    wire.insert(wire.end(), digits.begin(), digits.end());
    // The garbled entry becomes, for example, "12;\r\n".
    if (stateReply && static_cast<int>(i) == replyFaults_.garbledEntry) wire.push_back(';');
    wire.push_back('\r');
    wire.push_back('\n');
  }
  // Noise replaces the whole answer and does not use up a paused reply.
  if (!replyFaults_.noise.empty()) {
    send(replyFaults_.noise, answerAt(atUs));
    return;
  }
  if (pauseAt == 0) {
    send(wire, answerAt(atUs));
    return;
  }
  // Counts down only from a positive value, so -1 stays unlimited.
  if (replyFaults_.pausedReplies > 0) --replyFaults_.pausedReplies;
  const std::int64_t start = answerAt(atUs);
  const std::vector<std::uint8_t> head(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(pauseAt));
  const std::vector<std::uint8_t> tail(wire.begin() + static_cast<std::ptrdiff_t>(pauseAt), wire.end());
  send(head, start);
  const auto headUs = timed() ? static_cast<std::int64_t>(static_cast<double>(head.size()) * byteTimeUs()) : 0;
  // The tail starts after the head's wire time plus pauseMs; on an untimed wire the head takes no
  // time.
  send(tail, start + headUs + replyFaults_.pauseMs * 1000);
}

}  // namespace marrowen::pedal
