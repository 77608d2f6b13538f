/*
 * Turns the editor's pedal commands into exchanges over the link. Most commands take a
 * PedalLink::Exchange before talking to the pedal and report Busy when another exchange holds it.
 * Then they check the connection and write their bytes through write(). Commands with an answer
 * read it through the link, and fromReply maps the ReplyResult to an Outcome carrying the link's
 * failure text. Commands that read usually drain what an earlier reply may still send. Bootloader
 * commands go through client_ over port_, and a stopped or failed step marks the link unsettled so
 * the next drain waits for quiet.
 */
#include "link/pedal_session.h"

#include <algorithm>

#include "core/algorithm_image.h"
#include "core/tuning_table.h"

namespace marrowen {

namespace {
// The pedal's answer to an upload is shown up to this length ("Upload complete" CR LF).
constexpr std::size_t kUploadAnswerLength = 17;
// One decimal line of an EEPROM reply is at most "255" CR LF.
constexpr std::size_t kEepromLineCap = 5;

constexpr std::string_view kBusyText = "The pedal is answering another command; try again when it has finished.";
constexpr std::string_view kNotConnectedText = "No pedal is connected. Choose Connection > Connect first.";
}  // namespace

PedalSession::PedalSession(Transport& transport, PedalLink& link, Host& host)
    : transport_(transport),
      link_(link),
      host_(host),
      port_(link, host),
      client_(port_, [&host](std::string_view line, bool scroll) { host.log(line, scroll); }) {}

// Logs which command was left unsent and returns Busy with a fixed text for the user.
CommandResult PedalSession::busyResult(std::string_view what) {
  host_.log("busy: the pedal is answering another command; " + std::string(what) + " was not sent", true);
  return {Outcome::Busy, std::string(kBusyText)};
}

// Prefers the transport's own error. Without one, the text tells a lost link apart from never
// having connected.
CommandResult PedalSession::linkFailure() {
  std::string text = transport_.takeError();
  if (text.empty()) text = connected() ? "The link to the pedal failed." : std::string(kNotConnectedText);
  return {Outcome::LinkFailed, std::move(text)};
}

// Only a cancel carries no text; the other failures pass on the text the link stored for them.
CommandResult PedalSession::fromReply(ReplyResult result) {
  switch (result) {
    case ReplyResult::Ok: return {};
    case ReplyResult::Timeout: return {Outcome::Timeout, link_.failureText()};
    case ReplyResult::LinkFailed: return {Outcome::LinkFailed, link_.failureText()};
    case ReplyResult::BadReply: return {Outcome::BadReply, link_.failureText()};
    case ReplyResult::Cancelled: return {Outcome::Cancelled, {}};
  }
  // Reached only for a value outside the enumerators, which is then reported as a bad reply.
  return {Outcome::BadReply, link_.failureText()};
}

void PedalSession::logMessage(const PedalMessage& message) {
  for (const LogLine& line : message.log) host_.log(line.text, line.scroll);
}

// Takes no Exchange itself; the callers hold one. A write that returns false or leaves a transport
// error counts as failed, and linkFailure() then takes that error text.
CommandResult PedalSession::write(std::span<const std::uint8_t> bytes) {
  if (!connected()) return linkFailure();
  if (!transport_.write(bytes) || transport_.hasError()) return linkFailure();
  return {};
}

// The pause after the write runs only when the write succeeded; a Busy or failed send returns at
// once.
CommandResult PedalSession::sendMessage(const PedalMessage& message, const SendOptions& options) {
  PedalLink::Exchange exchange(link_);
  if (!exchange) return busyResult(options.what);
  if (!connected()) return linkFailure();
  if (options.purgeFirst) transport_.purgeTransmit();
  CommandResult result = write(message.bytes);
  if (result) host_.sleepMs(options.pauseAfterMs);
  return result;
}

// The order is: stale bytes drained, pending output purged, request written, then
// kStateReplyPauseMs for the pedal before the reply is read with a kStateReplyCap size cap. All of
// it runs under one Exchange, so no other command can write between the request and its reply.
StateResult PedalSession::readStateReply(const ParameterSet& parameters, bool watching) {
  StateResult out;
  // Assigns only the CommandResult part of out, so unanswered, once set, survives into the
  // returned copy.
  const auto failed = [&out](CommandResult result) {
    static_cast<CommandResult&>(out) = std::move(result);
    return out;
  };
  PedalLink::Exchange exchange(link_);
  if (!exchange) return failed(busyResult("Request"));
  if (!connected()) return failed(linkFailure());
  if (ReplyResult r = link_.drainStale(); r != ReplyResult::Ok) return failed(fromReply(r));
  transport_.purgeTransmit();
  if (CommandResult r = write(buildStateRequest().bytes); !r) return failed(r);
  if (watching) {
    // Reads that repeat keep the window usable through the pedal's pause; the exchange
    // keeps every other command out meanwhile.
    const std::int64_t end = host_.nowMs() + kStateReplyPauseMs;
    for (std::int64_t now = host_.nowMs(); now < end; now = host_.nowMs()) {
      host_.processEvents();
      host_.sleepMs(int(std::min<std::int64_t>(kPausePollMs, end - now)));
    }
  } else {
    // When not watching, the pause runs without handling window events.
    host_.sleepMs(kStateReplyPauseMs);
  }
  ReplyLimits limits = limitsForReply(link_.applicationReplyLimitMs, kStateReplyCap);
  // While watching, the replies stay out of the log.
  limits.logLines = !watching;
  const ReplyResult read = link_.readDspReply(limits);
  // unanswered means the pedal sent nothing: either a timeout with no byte at all, or a reply that
  // held no value. A timeout after some bytes does not count. It is set before the failure test,
  // so a timeout also carries it.
  out.unanswered = (read == ReplyResult::Timeout && link_.lastReplyByteCount() == 0) ||
                   (read == ReplyResult::Ok && link_.lastEntries().empty());
  if (read != ReplyResult::Ok) return failed(fromReply(read));
  // Decoded from this reply's own values only: a short or empty reply (line noise)
  // changes nothing.
  ReadoutResult decoded = decodeDeviceState(link_.lastEntries(), parameters);
  if (!decoded.state) {
    // The rest of a reply cut short may still come: the next command drains it first.
    link_.markUnsettled();
    return failed({Outcome::BadReply, decoded.error});
  }
  out.state = std::move(*decoded.state);
  return out;
}

StateResult PedalSession::readState(const ParameterSet& parameters, bool watching) {
  return readStateReply(parameters, watching);
}

// The state read runs in its own exchange, which has ended before the write-backs go out. Each
// writeParameter takes a new Exchange and would get Busy inside the read's one. A read without
// state is returned as it is.
StateResult PedalSession::requestState(PedalSettings& settings) {
  StateResult read = readStateReply(settings.parameters, false);
  if (!read.state) return read;
  const DeviceState& state = *read.state;
  host_.log(state.versions.firmwareLine, true);
  for (const auto& line : state.versions.log) host_.log(line, true);
  host_.log(state.footswitch.log, true);
  host_.log(state.tuning.log, true);
  for (const auto& line : state.parameters.log) host_.log(line, true);

  // The exchange is over: the write-backs of the readout go out in exchanges of their own.
  const PanelEffects effects = applyReadout(settings, state);
  StateResult out;
  // A failed write-back makes out carry that failure, yet the state that was read is still
  // returned with it.
  static_cast<CommandResult&>(out) = writeParameters(effects.writes);
  host_.log(state.compatibilityLog, true);
  out.state = std::move(read.state);
  return out;
}

// The message is logged before it is written, whatever the write's result. No connection test is
// made here, because write() makes it.
CommandResult PedalSession::writeParameter(const ParameterWrite& w) {
  PedalLink::Exchange exchange(link_);
  if (!exchange) return busyResult("the change");
  const PedalMessage message = w.logged ? loggedParameterWrite(w.address, w.value)
                                        : parameterWrite(w.address, w.value);
  logMessage(message);
  return write(message.bytes);
}

// Stops at the first failed write; the writes before it have already gone to the pedal.
CommandResult PedalSession::writeParameters(const std::vector<ParameterWrite>& writes) {
  for (const ParameterWrite& w : writes)
    if (CommandResult r = writeParameter(w); !r) return r;
  return {};
}

// The message is built and logged before the question, so the log shows what would be sent. A
// refusal returns Cancelled and nothing is written.
CommandResult PedalSession::assign(PedalSettings& settings, const Confirm& confirm) {
  const PedalMessage message = buildAssignMessage(settings.slotItems, settings.parameters, settings.tuning);
  logMessage(message);
  if (!confirm(kAskUploadAssignments)) return {Outcome::Cancelled, {}};
  return sendMessage(message, {"the assign message", false, kAfterCommandPauseMs});
}

// No confirmation is asked; the message goes out with the default send options.
CommandResult PedalSession::setFootswitch(const PedalSettings& settings) {
  const PedalMessage message = buildFootswitchMessage(settings.footswitch);
  logMessage(message);
  return sendMessage(message, {"the footswitch message"});
}

// Unlike assign, pending output is purged before this message is written.
CommandResult PedalSession::storeSettings(const PedalSettings& settings, const Confirm& confirm) {
  const PedalMessage message = buildStoreSettingsMessage(settings.parameters);
  logMessage(message);
  if (!confirm(kAskSaveParameters)) return {Outcome::Cancelled, {}};
  return sendMessage(message, {"the store settings message", true, kAfterCommandPauseMs});
}

CommandResult PedalSession::setTuning(const PedalSettings& settings, const Confirm& confirm) {
  const PedalMessage message = buildTuningMessage(settings.tuning, settings.pitchVariation);
  logMessage(message);
  if (!confirm(kAskSetTuning)) return {Outcome::Cancelled, {}};
  return sendMessage(message, {"the tuning message", true, kAfterCommandPauseMs});
}

// The question comes before the Exchange is taken, so a busy pedal is reported only after the
// confirmation. The preamble and the tuning data go out in one exchange with
// kUploadPreamblePauseMs between them; no answer is read.
CommandResult PedalSession::uploadTuningData(const Confirm& confirm) {
  const std::string data = buildTuningData();
  host_.log(tuningDataLogLine(data), true);
  if (!confirm(kAskUploadTuningData)) return {Outcome::Cancelled, {}};
  PedalLink::Exchange exchange(link_);
  if (!exchange) return busyResult("the tuning data");
  if (CommandResult r = write(buildUploadPreamble().bytes); !r) return r;
  host_.sleepMs(kUploadPreamblePauseMs);
  const PedalMessage message = buildTuningDataMessage();
  logMessage(message);
  transport_.purgeTransmit();
  CommandResult result = write(message.bytes);
  if (result) host_.sleepMs(kAfterCommandPauseMs);
  return result;
}

// An item text that names no channel is refused as BadReply before anything is logged or sent.
CommandResult PedalSession::setMidiChannel(std::string_view itemText) {
  const std::optional<PedalMessage> message = buildMidiChannelMessage(itemText);
  if (!message) return {Outcome::BadReply, "There is no MIDI channel \"" + std::string(itemText) + "\"."};
  logMessage(*message);
  return sendMessage(*message, {"the MIDI channel message"});
}

// Everything runs in one exchange. The image is parsed against kLinkBufferSize and refused before
// any byte goes out. Stale bytes are drained, then the preamble, a pause and the image are
// written. sent runs after the image is written and before the wait for the answer.
CommandResult PedalSession::uploadAlgorithm(std::string_view resourceName, std::string_view imageText,
                                            int answerLimitMs, const std::function<void()>& sent) {
  PedalLink::Exchange exchange(link_);
  if (!exchange) return busyResult("the upload");
  // The image is checked before anything goes to the pedal.
  const AlgorithmImage image = parseAlgorithmImage(resourceName, imageText, kLinkBufferSize);
  if (!image.problem.empty()) return {Outcome::BadReply, image.problem};
  if (!connected()) return linkFailure();
  if (ReplyResult r = link_.drainStale(); r != ReplyResult::Ok) return fromReply(r);

  if (CommandResult r = write(buildUploadPreamble().bytes); !r) return r;
  host_.sleepMs(kUploadPreamblePauseMs);
  const std::string n = std::to_string(image.bytes.size());
  host_.log("size: " + n, true);
  host_.log("filecontent: " + std::string(imageText), true);
  host_.log("num of bytes: " + n, true);
  if (CommandResult r = write(image.bytes); !r) return r;
  host_.log("write to device", true);
  if (sent) sent();

  std::string answer;
  // The answer gets answerLimitMs for its first byte, 2 s more for the whole answer counted from
  // the start of the wait, and kUploadAnswerCap bytes. Example: 5000 gives a 7000 ms deadline.
  const ReplyResult read = link_.readReplyText(answer, {answerLimitMs, answerLimitMs + 2000, kUploadAnswerCap});
  if (read != ReplyResult::Ok) return fromReply(read);
  answer.resize(std::min(answer.size(), kUploadAnswerLength));
  host_.log("received: " + answer, true);
  return {Outcome::Ok, answer};
}

// The start address is kept in the link for the logging of EEPROM replies. No stale bytes are
// drained and no reply is read.
CommandResult PedalSession::eraseEeprom(std::uint16_t start, std::uint16_t end) {
  PedalLink::Exchange exchange(link_);
  if (!exchange) return busyResult("the EEPROM erase");
  if (!connected()) return linkFailure();
  link_.eepromStartAddress = start;
  const PedalMessage message = buildEepromEraseMessage(start, end);
  logMessage(message);
  transport_.purgeTransmit();
  CommandResult result = write(message.bytes);
  if (result) host_.sleepMs(kAfterCommandPauseMs);  // no reply; the pedal needs the time to erase
  return result;
}

CommandResult PedalSession::readEeprom(std::uint8_t i2cAddress, std::uint16_t start, std::uint16_t end) {
  PedalLink::Exchange exchange(link_);
  if (!exchange) return busyResult("the EEPROM read");
  if (!connected()) return linkFailure();
  if (ReplyResult r = link_.drainStale(); r != ReplyResult::Ok) return fromReply(r);
  link_.eepromStartAddress = start;
  const PedalMessage message = buildEepromReadMessage(i2cAddress, start, end);
  logMessage(message);
  transport_.purgeTransmit();
  if (CommandResult r = write(message.bytes); !r) return r;
  host_.sleepMs(kEepromReadPauseMs);
  // The pedal reads the range before it answers; a long range needs a longer limit.
  const std::size_t lines = static_cast<std::size_t>(end) - start + 1;
  // Example: start 0 and end 999 give 1000 lines, a first-byte limit of 2000 + 500 = 2500 ms and a
  // cap of 1000 * 5 + 64 = 5064 bytes. wireMs is then 50640 / 115 + 1 = 441, so the reply must end
  // 2500 + 882 + 1000 = 4382 ms after its wait began.
  const ReplyLimits limits =
      limitsForReply(link_.applicationReplyLimitMs + static_cast<int>(lines / 2), lines * kEepromLineCap + 64);
  // The EEPROM flag is set only around this read, so only this reply's log lines are produced with
  // it; it is cleared whatever the result.
  link_.eepromReadActive = true;
  const ReplyResult read = link_.readDspReply(limits);
  link_.eepromReadActive = false;
  return fromReply(read);
}

// A refused address or data is reported before the Exchange is taken, so the refusal comes even
// while another command runs.
CommandResult PedalSession::rawSend(std::string_view address, std::string_view data) {
  const std::optional<PedalMessage> message = buildRawSendMessage(address, data);
  if (!message) return {Outcome::BadReply, std::string(kRawSendRefusal)};
  PedalLink::Exchange exchange(link_);
  if (!exchange) return busyResult("the raw message");
  logMessage(*message);
  return write(message->bytes);
}

// The bootloader client's own busy state is tested before the Exchange. port_ is resumed before
// the client runs, and stopped() afterwards separates a stop from a failure.
CommandResult PedalSession::writeFirmware(std::span<const std::uint8_t> image, std::uint8_t number,
                                          const std::function<void(int, int)>& progress) {
  if (client_.busy()) return {Outcome::Busy, "A firmware upgrade is already running."};
  PedalLink::Exchange exchange(link_);
  if (!exchange) return busyResult("the firmware");
  if (!connected()) return linkFailure();
  port_.resume();
  const BootloaderResult result = client_.writeFirmware(image, number, progress);
  // A step stopped or failed half-way may still be answered late (an erase's ACK after the
  // wait was broken off): the next bootloader command first lets the line go quiet.
  if (port_.stopped() || !result) link_.markUnsettled();
  // The stop is tested before the result, so a stopped upgrade reports Cancelled even when the
  // client also reports a failure. A transport error is appended in parentheses to the client's
  // failure text.
  if (port_.stopped()) return {Outcome::Cancelled, {}};
  if (result) return {};
  std::string text = result.failure;
  if (transport_.hasError()) text += " (" + transport_.takeError() + ")";
  return {Outcome::BadReply, std::move(text)};
}

// Busy covers both another exchange and a running bootloader client. A failed drain becomes text:
// a cancel gives "Stopped.", a link failure the transport's error, and anything else the link's
// failure text.
BootloaderIdentity PedalSession::identifyBootloader() {
  BootloaderIdentity id;
  PedalLink::Exchange exchange(link_);
  if (!exchange || client_.busy()) {
    id.failure = busyResult("Get and Get ID").message;
    return id;
  }
  port_.resume();
  if (ReplyResult r = link_.drainStale(); r != ReplyResult::Ok) {
    id.failure = r == ReplyResult::Cancelled    ? std::string("Stopped.")
                 : r == ReplyResult::LinkFailed ? linkFailure().message
                                                : link_.failureText();
    return id;
  }
  return client_.identify();
}

// Unlike writeFirmware and the flash read, this does not call port_.resume(), so a stop already
// recorded on the port ends the check before the client runs.
FirmwareCheck PedalSession::checkFirmware(std::span<const std::uint8_t> image, std::uint8_t number,
                                          const std::function<void(int, int)>& progress) {
  FirmwareCheck check;
  PedalLink::Exchange exchange(link_);
  if (!exchange || client_.busy()) {
    check.text = busyResult("the check").message;
    return check;
  }
  if (port_.stopped()) {
    check.text = "The check was stopped.";
    return check;
  }
  FirmwareCheck result = client_.checkFirmware(image, number, progress);
  // A stop during the check or a Failed outcome marks the link unsettled, as in writeFirmware.
  if (port_.stopped() || result.outcome == FirmwareCheck::Outcome::Failed) link_.markUnsettled();
  return result;
}

// The read is split into chunks of at most kChunkSize, each read at address + done. The first
// chunk that fails is returned as it is, dropping the bytes of earlier chunks. A count of 0
// returns Ok with no bytes.
MemoryRead PedalSession::readFlash(std::uint32_t address, std::size_t count) {
  MemoryRead all;
  PedalLink::Exchange exchange(link_);
  if (!exchange || client_.busy()) {
    all.failure = busyResult("the flash read").message;
    return all;
  }
  port_.resume();
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min<std::size_t>(kChunkSize, count - done);
    MemoryRead part = client_.readMemory(address + static_cast<std::uint32_t>(done), n);
    if (part.outcome != MemoryRead::Outcome::Ok) return part;
    all.bytes.insert(all.bytes.end(), part.bytes.begin(), part.bytes.end());
    done += n;
  }
  all.outcome = MemoryRead::Outcome::Ok;
  return all;
}

// A failed Go gets the transport's error appended, as in writeFirmware.
CommandResult PedalSession::startFirmware() {
  PedalLink::Exchange exchange(link_);
  if (!exchange || client_.busy()) return busyResult("Go");
  if (!connected()) return linkFailure();
  port_.resume();
  const BootloaderResult go = client_.sendGoCommand();
  if (go) return {};
  std::string text = go.failure;
  if (transport_.hasError()) text += " (" + transport_.takeError() + ")";
  return {Outcome::BadReply, std::move(text)};
}

// Resumes the port and passes the caller's limit to the client's greeting; no Exchange is taken
// and no connection test is made here.
BootloaderReply PedalSession::greetBootloader(int limitMs) {
  port_.resume();
  return client_.greet(limitMs);
}

// The stop is tested before the pause and again after beforeGo. The port is not resumed here, so a
// stop recorded earlier ends the restart with Cancelled. A failed Go returns the client's text
// alone.
CommandResult PedalSession::restartPedal(const std::function<void()>& beforeGo) {
  PedalLink::Exchange exchange(link_);
  if (!exchange) return busyResult("Go");
  if (port_.stopped()) return {Outcome::Cancelled, {}};
  host_.sleepMs(kRestartPauseMs);
  if (beforeGo) beforeGo();
  // A stop while the user was being told still keeps the pedal in its bootloader.
  if (port_.stopped()) return {Outcome::Cancelled, {}};
  const BootloaderResult go = client_.sendGoCommand();
  if (go) return {};
  return {Outcome::BadReply, go.failure};
}

}  // namespace marrowen
