#pragma once
// The emulated pedal: its application answers the state request in decimal lines from its
// own parameter memory and state, takes every other command at its fixed length, answers
// an algorithm upload, keeps two serial EEPROMs, and hands bytes to its system bootloader
// while that runs.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "pedal/bootloader_side.h"
#include "pedal/uart_device.h"

namespace marrowen::pedal {

struct EmulatedPedalOptions {
  bool timed = true;
  bool startInBootloader = false;
  // In the application a sync byte 0x7F reboots into the bootloader (which takes it as its
  // own sync byte, as if the pedal had been powered up in upgrade mode); otherwise the
  // application ignores it.
  bool syncEntersBootloader = false;
  // Time the application takes to start answering, when the wire is timed.
  std::int64_t answerDelayUs = 3000;
};

// Faults of the application's answers.
struct ReplyFaults {
  std::int64_t extraDelayMs = 0;  // every answer starts this much later
  int shortReplyEntries = -1;     // a state reply carries only this many entries
  int garbledEntry = -1;          // this entry of a state reply carries a non-digit byte
  // When not empty, every answer of the application is these bytes instead (line noise).
  std::vector<std::uint8_t> noise;
  // The next pausedReplies state replies (-1: all) stop for pauseMs after this many
  // entries, then send the rest (a reply split by a pause).
  int pauseAfterEntries = -1;
  std::int64_t pauseMs = 0;
  int pausedReplies = 1;
};

// A player at the pedal turning one of its own knobs or switches: just before the state
// request numbered `atRequest` (counted from 1) is answered, the value at `blockIndex` of
// the state reply's block of fifteen becomes `value`.
struct KnobTurn {
  int atRequest = 1;
  int blockIndex = 0;
  std::uint32_t value = 0;
};

// What the application keeps; the state reply reports it.
struct PedalState {
  std::uint8_t firmwareVersion = 6;
  std::uint16_t algorithmVersion = 0x0008;
  std::uint8_t effectNumber = 1;
  std::uint8_t footswitchCode = 0;  // short-press byte * 2 + long-press byte
  std::array<std::uint8_t, 5> assignedFlags{};
  std::array<std::uint16_t, 5> assignedAddresses{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  std::uint8_t tuningIndex = 0;
  std::int8_t pitchVariation = 0;
  std::uint8_t midiChannel = 0;  // 0 = omni
  std::uint32_t rangeValue = 11;  // "Range" has no address in the parameter memory
  // Parameter addresses of the running algorithm: the 17 header words of its image.
  std::array<std::uint16_t, 17> header{};
  std::map<std::uint16_t, std::uint32_t> parameterMemory;
  // The five values of the last store-settings message.
  std::array<std::uint32_t, 5> storedSettings{};
  std::vector<std::uint8_t> tuningData;  // 640 bytes once received
  std::vector<std::uint8_t> lastImage;
  int uploadsCompleted = 0;
  // Turns of the pedal's own knobs still to come, and the state requests answered so far.
  std::vector<KnobTurn> knobTurns;
  int stateRequests = 0;
};

class EmulatedPedal final : public UartDevice, private ReplySink {
 public:
  static constexpr std::size_t kEepromSize = 16384;
  static constexpr std::size_t kStateEntries = 81;
  // Header words of the algorithm the pedal ships with.
  static constexpr std::array<std::uint16_t, 17> kFactoryHeader = {
      0x000B, 0x00E8, 0x0077, 0x0073, 0x0003, 0x00CC, 0x00DE, 0x00A0, 0x00E9,
      0x004C, 0x005B, 0x0051, 0x000A, 0x006E, 0x00E7, 0x001B, 0x000C};

  EmulatedPedal(Clock& clock, EmulatedPedalOptions options = {},
                std::unique_ptr<BootloaderSide> bootloader = nullptr);

  PedalState& state() { return state_; }
  ReplyFaults& replyFaults() { return replyFaults_; }
  bool inBootloader() const { return inBootloader_; }
  // Value at a parameter address (0 where nothing was written).
  std::uint32_t parameter(std::uint16_t address) const;
  // Value of the parameter at `index` of the state reply's block of fifteen.
  std::uint32_t blockValue(int index) const;
  // Sets the value at `index` of the block, as the pedal's own knob or switch would.
  void setBlockValue(int index, std::uint32_t value);
  // The state reply's entries, before any fault.
  std::vector<std::uint8_t> stateEntries() const;
  std::vector<std::uint8_t>& eeprom(std::uint8_t i2cAddress);

 protected:
  void onByte(std::uint8_t byte, std::int64_t atUs) override;
  void restarted() override;

 private:
  void reply(const std::vector<std::uint8_t>& bytes, std::int64_t atUs) override { send(bytes, atUs); }
  void applicationByte(std::uint8_t byte, std::int64_t atUs);
  void imageByte(std::uint8_t byte, std::int64_t atUs);
  void execute(std::int64_t atUs);
  void answerLines(const std::vector<std::uint8_t>& entries, bool stateReply, std::int64_t atUs);
  std::int64_t answerAt(std::int64_t atUs) const;

  EmulatedPedalOptions options_;
  std::unique_ptr<BootloaderSide> bootloader_;
  PedalState state_;
  ReplyFaults replyFaults_;
  bool inBootloader_ = false;
  std::vector<std::uint8_t> message_;  // the command being received
  bool afterPreamble_ = false;          // 0D 00 seen: an image or tuning data follows
  bool receivingImage_ = false;
  std::vector<std::uint8_t> image_;
  std::vector<std::uint8_t> eeprom50_, eeprom51_;
};

}  // namespace marrowen::pedal
