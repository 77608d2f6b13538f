#pragma once
// Every command the pedal understands, one method each. A method takes the exchange (a
// second command never interleaves its bytes), drains what an earlier reply still sends,
// sends its frame, takes the pedal's pauses, reads and decodes the answer within its
// limits, and returns a typed result with the text the user is to see. It logs the
// traffic and never shows anything itself: the front end (window or terminal) decides
// how to show the result.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/pedal_messages.h"
#include "core/pedal_settings.h"
#include "core/state_readout.h"
#include "link/bootloader_client.h"
#include "link/host.h"
#include "link/pedal_link.h"
#include "link/transport.h"
#include "link/transport_bootloader_port.h"

namespace marrowen {

enum class Outcome {
  Ok,
  Timeout,     // the pedal did not answer, or its answer did not end, in time
  LinkFailed,  // a driver call failed: unplugged, closed, not connected
  BadReply,    // the answer could not be used: noise, cut short, too long, refused
  Busy,        // another command is talking to the pedal; nothing was sent
  Cancelled,   // the user said No, stopped it, or disconnected; nothing more was sent
};

struct CommandResult {
  Outcome outcome = Outcome::Ok;
  std::string message;  // for the user; empty when there is nothing to say

  bool ok() const { return outcome == Outcome::Ok; }
  explicit operator bool() const { return ok(); }
};

// The state reply, decoded, with what its readout did to the settings.
struct StateResult : CommandResult {
  std::optional<DeviceState> state;
  // No value came back: no byte at all, or bytes without a single value (a bootloader's
  // NOT ACK). An application always answers with values; a bootloader never does.
  bool unanswered = false;
};

// A Yes/No question put to the user; false stops the command before it sends.
using Confirm = std::function<bool(std::string_view question)>;

class PedalSession {
 public:
  // Pauses the pedal needs, in milliseconds.
  static constexpr int kStateReplyPauseMs = 200;
  static constexpr int kAfterCommandPauseMs = 100;
  static constexpr int kUploadPreamblePauseMs = 400;
  static constexpr int kEepromReadPauseMs = 200;
  static constexpr int kRestartPauseMs = 2000;
  // The state reply: 81 decimal lines of at most 5 bytes ("255" CR LF), with room for
  // line noise; a longer answer is refused.
  static constexpr std::size_t kStateReplyCap = 2048;
  // An upload is answered with a short text ("Upload complete" CR LF).
  static constexpr std::size_t kUploadAnswerCap = 256;

  PedalSession(Transport& transport, PedalLink& link, Host& host);

  // True while a device is open (a command to a closed link fails with LinkFailed).
  bool connected() const { return transport_.isOpen(); }
  bool busy() const { return link_.busy(); }

  // Request: sends 02 00, reads the 81-entry state reply and puts it on `settings`,
  // then writes back, exactly as read, the values whose panel control changed. A reply
  // that is not whole (short, noise, late, too long) changes nothing.
  StateResult requestState(PedalSettings& settings);
  // Only the state request and its decoded reply: nothing is applied, written or logged
  // beyond the traffic. `watching` is for reads that repeat (the pedal's own knobs): window
  // events run through the pedal's pause (in short sleeps, so no core spins) and the
  // reply's lines stay out of the log, which would otherwise fill with the same lines.
  StateResult readState(const ParameterSet& parameters, bool watching = false);

  // One live write, 01 + address + value (logged as "write to DSP msg: " when asked).
  CommandResult writeParameter(const ParameterWrite& write);
  // Several, each in its own exchange; stops at the first failure.
  CommandResult writeParameters(const std::vector<ParameterWrite>& writes);

  CommandResult assign(PedalSettings& settings, const Confirm& confirm);
  CommandResult setFootswitch(const PedalSettings& settings);
  CommandResult storeSettings(const PedalSettings& settings, const Confirm& confirm);
  CommandResult setTuning(const PedalSettings& settings, const Confirm& confirm);
  CommandResult uploadTuningData(const Confirm& confirm);
  // The MIDI channel of a menu item ("OMNI", "1".."16").
  CommandResult setMidiChannel(std::string_view itemText);

  // Algorithm upload: the preamble, 400 ms, the image's bytes, then the pedal's short
  // answer within answerLimitMs. `sent` runs once the image is on its way. On success the
  // result's message is the answer (at most 17 characters, as the pedal sent them).
  CommandResult uploadAlgorithm(std::string_view resourceName, std::string_view imageText, int answerLimitMs,
                                const std::function<void()>& sent = {});

  // Console tools.
  CommandResult eraseEeprom(std::uint16_t start, std::uint16_t end);
  CommandResult readEeprom(std::uint8_t i2cAddress, std::uint16_t start, std::uint16_t end);
  CommandResult rawSend(std::string_view address, std::string_view data);

  // Firmware upgrade over the bootloader (the link must be in bootloader mode): erase,
  // write the image and the firmware-number record. Go is separate: restartPedal().
  CommandResult writeFirmware(std::span<const std::uint8_t> image, std::uint8_t number,
                              const std::function<void(int value, int maximum)>& progress = {});
  // Get and Get ID: the bootloader's version and the chip's product ID (logged).
  BootloaderIdentity identifyBootloader();
  // Reads the written image and firmware-number record back and compares them. A
  // difference or a failed read is not a command failure: `check` says what was found.
  FirmwareCheck checkFirmware(std::span<const std::uint8_t> image, std::uint8_t number,
                              const std::function<void(int value, int maximum)>& progress = {});
  // Reads `count` bytes of flash (at most 256 a read, as many reads as it takes).
  MemoryRead readFlash(std::uint32_t address, std::size_t count);
  // Waits the pedal's 2 s, calls `beforeGo` (the window tells the user), then sends Go.
  CommandResult restartPedal(const std::function<void()>& beforeGo = {});
  // Go alone, for a pedal found waiting in its bootloader with a firmware in its flash:
  // nothing was just written, so there is nothing to wait for.
  CommandResult startFirmware();
  // The bootloader's greeting (sync byte, then its answer within limitMs); the caller
  // holds the exchange.
  BootloaderReply greetBootloader(int limitMs);
  // Budgets of the bootloader's steps (1 s per command or block, 35 s for the erase).
  void setBootloaderBudgets(const BootloaderBudgets& budgets) { client_.setBudgets(budgets); }
  // Stops a running upgrade between two bytes; it ends Cancelled and never sends Go.
  void stopUpgrade() { port_.stop(); }
  bool upgrading() const { return client_.busy(); }

  PedalLink& link() { return link_; }

 private:
  // A command that sends one message and reads nothing back.
  struct SendOptions {
    const char* what;         // for the busy note: "the assign message"
    bool purgeFirst = false;  // empty the transmit queue before the message
    int pauseAfterMs = 0;     // the pedal's time to take the message
  };
  CommandResult sendMessage(const PedalMessage& message, const SendOptions& options);
  CommandResult busyResult(std::string_view what);
  StateResult readStateReply(const ParameterSet& parameters, bool watching);
  static constexpr int kPausePollMs = 10;
  CommandResult fromReply(ReplyResult result);
  CommandResult linkFailure();
  // Writes the bytes; LinkFailed when the driver failed or took fewer.
  CommandResult write(std::span<const std::uint8_t> bytes);
  void logMessage(const PedalMessage& message);

  Transport& transport_;
  PedalLink& link_;
  Host& host_;
  TransportBootloaderPort port_;
  BootloaderClient client_;
};

}  // namespace marrowen
