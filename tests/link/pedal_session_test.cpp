/*
 * Tests PedalSession's commands over a LinkRig and a scripted device. requestState sends the
 * two-byte state request and reads an 81-entry decimal reply. It checks that reply, stores its
 * fifteen values in PedalSettings and then writes back parameter frames for some of them. An
 * unusable reply leaves the settings as they were and sends nothing back. Leftover traffic is
 * drained before the next request, and a line that never goes quiet makes the command fail without
 * sending anything. The other commands are checked for their wire bytes, their pauses, their
 * confirmation questions and their refusal on a busy or closed link.
 */
#include "link/pedal_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/tuning_table.h"
#include "link_rig.h"
#include "scripted_device.h"

namespace marrowen {
namespace {

using Bytes = std::vector<std::uint8_t>;
using P = ParameterIndex;
// The request sent by requestState; many checks compare the whole wire against it to prove that
// nothing was written back.
const Bytes kStateRequest = {0x02, 0x00};

// The decimal lines of a state reply: firmware, algorithm, effect, footswitch, slots,
// tuning and the fifteen values, big-endian.
std::string stateReply(std::uint8_t firmware, const ParameterValues& values, std::size_t entries = kStateReplyLength) {
  // The reply is built as bytes first and each byte becomes one decimal line. Offset 0 holds the
  // firmware, offsets 2 and 3 hold 8 and 1, and offsets 10 to 19 hold 0xFF. Each value then takes
  // four bytes from offset 21, so 0x00200000 gives 0x00, 0x20, 0x00, 0x00, and fifteen values end
  // exactly at 81.
  Bytes bytes(kStateReplyLength, 0);
  bytes[0] = firmware;
  bytes[2] = 8;
  bytes[3] = 1;
  for (std::size_t i = 0; i < 10; ++i) bytes[10 + i] = 0xFF;  // slot addresses: none
  for (std::size_t i = 0; i < values.size(); ++i)
    for (int b = 0; b < 4; ++b) bytes[21 + 4 * i + b] = static_cast<std::uint8_t>(values[i] >> (24 - 8 * b));
  std::string text;
  // A smaller entries cuts the reply after that many lines, which builds the short replies used
  // below.
  for (std::size_t i = 0; i < entries && i < bytes.size(); ++i) text += std::to_string(bytes[i]) + "\r\n";
  return text;
}

std::string lines(std::size_t from, std::size_t to, const std::string& all) {
  // Lines [from, to) of a reply text.
  std::size_t start = 0;
  // Each find of '\n' plus one steps past a line end; lines(0, 40, r) keeps the first 40 entries
  // and lines(40, 81, r) keeps the rest.
  for (std::size_t i = 0; i < from; ++i) start = all.find('\n', start) + 1;
  std::size_t end = start;
  for (std::size_t i = from; i < to; ++i) end = all.find('\n', end) + 1;
  return all.substr(start, end - start);
}

class PedalSessionTest : public ::testing::Test, protected test::LinkRig {
 protected:
  std::shared_ptr<test::ScriptedDevice> device = std::make_shared<test::ScriptedDevice>(clock, /*timed=*/true);
  PedalSession session{transport, link, host};
  PedalSettings settings;

  // Each parameter gets address 0x20 plus its index, so frames built from settings have known
  // addresses.
  void SetUp() override {
    driver.addDevice(device, "MK3-0001");
    ASSERT_TRUE(transport.open("MK3-0001"));
    transport.configure();
    for (int i = 0; i < kParameterCount; ++i)
      settings.parameters.setAddress(static_cast<P>(i), static_cast<std::uint16_t>(0x20 + i));
    settings.addressesKnown = true;
  }
  void settle() {
    clock.advanceMs(5);
    device->hostQueued();
  }
  // Settling first counts bytes still on their way to the device.
  Bytes received() {
    settle();
    return device->received();
  }
  bool logged(const std::string& line) const {
    return std::find(host.logLines.begin(), host.logLines.end(), line) != host.logLines.end();
  }
  bool slept(int ms) const { return std::find(host.sleeps.begin(), host.sleeps.end(), ms) != host.sleeps.end(); }
};

ParameterValues oddValues() {
  // Levels no dial angle shows exactly, and values no control can show at all.
  ParameterValues values{};
  values[static_cast<std::size_t>(P::Dry)] = 0x00200000;
  values[static_cast<std::size_t>(P::Minus2Oct)] = 0x001EE000;
  values[static_cast<std::size_t>(P::InputLevel)] = 0x003FE000;
  values[static_cast<std::size_t>(P::Wave)] = 0x00500000;
  values[static_cast<std::size_t>(P::HarmonicPitch)] = 0x00455558;
  return values;
}

// The wire must hold the request, then frames for Dry, Minus2Oct, InputLevel and HarmonicPitch in
// that order, but none for Wave. The next ten requests read the same values and send only the
// request, so the write-back happens just once.
TEST_F(PedalSessionTest, RequestPausesReadsAndWritesBackExactlyWhatItRead) {
  device->on(kStateRequest, {{stateReply(6, oddValues()), 3000}});
  const StateResult result = session.requestState(settings);
  ASSERT_TRUE(result.ok()) << result.message;
  ASSERT_TRUE(result.state);
  EXPECT_EQ(result.state->versions.firmwareLine, "Firmware Version: 06");
  EXPECT_EQ(settings.values(), oddValues());
  EXPECT_TRUE(slept(PedalSession::kStateReplyPauseMs));
  EXPECT_TRUE(logged("Firmware and Algorithm are compatible"));
  Bytes expected = kStateRequest;
  for (P p : {P::Dry, P::Minus2Oct, P::InputLevel, P::HarmonicPitch}) {
    const Bytes frame = parameterWrite(settings.parameters.address(p), settings.value(p)).bytes;
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  EXPECT_EQ(received(), expected);

  // Ten more Requests: the pedal's values never move.
  for (int round = 0; round < 10; ++round) {
    device->clearReceived();
    ASSERT_TRUE(session.requestState(settings).ok());
    EXPECT_EQ(received(), kStateRequest) << round;
    EXPECT_EQ(settings.values(), oddValues());
  }
}

struct FailureCase {
  const char* name;
  std::vector<test::ScriptedDevice::Piece> reply;
  Outcome outcome;
  // Only a part of the message is compared, found anywhere in the result's message.
  const char* message;  // a part of the message
};

// 2000 entries of "1\r\n" make 6000 bytes, beyond the 2048-byte limit. The noise case has no line
// ends and is reported with a count of 0, and the cut-short case stops at 40 entries.
TEST_F(PedalSessionTest, RepliesThatCannotBeUsedChangeNothing) {
  std::string endless;
  for (int i = 0; i < 2000; ++i) endless += "1\r\n";
  const FailureCase cases[] = {
      {"silence", {}, Outcome::Timeout, "did not answer within 2 seconds"},
      {"line noise", {{"\xFF\xFE\xFA\xFF", 3000}}, Outcome::BadReply, "0"},
      {"cut short", {{lines(0, 40, stateReply(6, oddValues())), 3000}}, Outcome::BadReply, "40"},
      {"not decimal", {{"6\r\n1;\r\n", 3000}}, Outcome::BadReply, "'1B' is not a valid integer value"},
      {"endless talker", {{endless, 3000}}, Outcome::BadReply, "longer than the 2048 bytes"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    device->clearScript();
    device->on(kStateRequest, c.reply);
    // Let whatever the last case left run out, so each case starts on a quiet line.
    clock.advanceMs(2000);
    link.drainStale(60000);
    device->clearReceived();
    PedalSettings before = settings;
    const std::int64_t start = host.nowMs();
    const StateResult result = session.requestState(settings);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
    EXPECT_FALSE(result.state);
    EXPECT_EQ(settings.values(), before.values());
    EXPECT_EQ(received(), kStateRequest);  // no write-back
    // Every failure, including silence, has to end within 4000 ms of the request.
    EXPECT_LE(host.nowMs() - start, 4000);  // every reply has its deadline
  }
}

// The second part of the first reply comes 400000 µs, or 0.4 s, after the request, after the
// cut-short reply was already refused. Moving the clock 600 ms lets it arrive, so the retry has to
// discard it, leaving a line that starts with "discarded", before reading its own reply.
TEST_F(PedalSessionTest, LeftoversOfAReplyCutShortAreDrainedBeforeTheRetry) {
  const std::string old = stateReply(4, {});
  device->on(kStateRequest, {{lines(0, 40, old), 3000}, {lines(40, 81, old), 400000}});
  EXPECT_EQ(session.requestState(settings).outcome, Outcome::BadReply);
  clock.advanceMs(600);  // the rest of the old reply arrives meanwhile

  device->clearScript();
  device->on(kStateRequest, {{stateReply(6, oddValues()), 3000}});
  const StateResult retry = session.requestState(settings);
  ASSERT_TRUE(retry.ok()) << retry.message;
  EXPECT_EQ(retry.state->versions.firmwareLine, "Firmware Version: 06");
  EXPECT_FALSE(retry.state->versions.upgradeMessage);
  EXPECT_EQ(settings.values(), oddValues());
  EXPECT_TRUE(std::any_of(host.logLines.begin(), host.logLines.end(),
                          [](const std::string& l) { return l.rfind("discarded ", 0) == 0; }));
}

// Faults of the first reply; the retry must not see any of it. Whatever comes of a bad
// reply is dropped before the retry's request goes out, and nothing is written back from it.
TEST_F(PedalSessionTest, TheRetryAfterABadReplyReadsOnlyItsOwnReply) {
  struct Case {
    const char* name;
    std::vector<test::ScriptedDevice::Piece> first;
    Outcome outcome;
    const char* message;
  };
  const std::string old = stateReply(5, {});
  // Delays are in microseconds: 2500000 starts after the 2-second limit, and 1500000 leaves a 1.5
  // s pause after 40 lines. The other two cases are one entry too many and an unknown firmware 04.
  const Case cases[] = {
      {"late: starts after the 2 s limit", {{old, 2500000}}, Outcome::Timeout, "did not answer within 2 seconds"},
      {"split: 1.5 s pause after 40 lines", {{lines(0, 40, old), 3000}, {lines(40, 81, old), 1500000}},
       Outcome::BadReply, "incomplete (40 of 81 bytes)"},
      {"82 lines", {{old + "9\r\n", 3000}}, Outcome::BadReply, "it held 82 entries instead of 81"},
      {"firmware 4", {{stateReply(4, {}), 3000}}, Outcome::BadReply, "firmware 04 is not a known firmware"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock.advanceMs(5000);
    link.drainStale(60000);
    device->clearScript();
    device->on(kStateRequest, c.first);
    device->clearReceived();
    StateResult result = session.requestState(settings);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
    EXPECT_EQ(received(), kStateRequest);

    // The retry comes 500 ms later and must read firmware 06 and every odd value, with its request
    // first on the wire.
    clock.advanceMs(500);
    device->clearScript();
    device->on(kStateRequest, {{stateReply(6, oddValues()), 3000}});
    device->clearReceived();
    result = session.requestState(settings);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.state->versions.firmwareLine, "Firmware Version: 06");
    EXPECT_FALSE(result.state->versions.upgradeMessage);
    EXPECT_EQ(settings.values(), oddValues());
    const Bytes wire = received();
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 2), kStateRequest);
    settings.parameters.setValues({});  // the next retry changes every value again
  }
}

// 20000 entries of "7\r\n" make 80000 bytes sent without any request. The first request fails
// within 500 ms because the reply is too long. The second waits for the line to go quiet and gives
// up about a second past settleQuietMs with "keeps sending", so its request never goes out and the
// values stay zero.
TEST_F(PedalSessionTest, APedalThatNeverStopsTalkingIsRefusedWithinItsBounds) {
  std::string talk;
  for (int i = 0; i < 20000; ++i) talk += "7\r\n";
  device->push(talk);  // about 5 s of wire time, unasked
  std::int64_t start = host.nowMs();
  StateResult result = session.requestState(settings);
  EXPECT_EQ(result.outcome, Outcome::BadReply);
  EXPECT_NE(result.message.find("longer than"), std::string::npos) << result.message;
  EXPECT_LE(host.nowMs() - start, 500);

  // The next command first waits for the line to go quiet, and gives up a second after
  // the quiet time it waits for.
  device->clearReceived();
  start = host.nowMs();
  result = session.requestState(settings);
  EXPECT_EQ(result.outcome, Outcome::BadReply);
  EXPECT_NE(result.message.find("keeps sending"), std::string::npos) << result.message;
  EXPECT_LE(host.nowMs() - start, link.settleQuietMs + 1100);
  EXPECT_TRUE(received().empty());  // the request never went out
  EXPECT_EQ(settings.values(), ParameterValues{});
}

// Before Get the bootloader greeting waits for a quiet line as well: a line that keeps
// talking stops it with the same words, and no command goes out.
TEST_F(PedalSessionTest, TheBootloaderGreetingRefusesALineThatKeepsTalking) {
  std::string talk;
  for (int i = 0; i < 20000; ++i) talk += "7\r\n";
  device->push(talk);
  ASSERT_EQ(session.requestState(settings).outcome, Outcome::BadReply);  // cut short: the line is unsettled
  device->clearReceived();
  const BootloaderIdentity id = session.identifyBootloader();
  EXPECT_FALSE(id.ok);
  EXPECT_NE(id.failure.find("keeps sending"), std::string::npos) << id.failure;
  EXPECT_TRUE(received().empty());
}

// The link drops after 20 bytes of the reply, so the result carries the driver's text and no value
// is stored.
TEST_F(PedalSessionTest, UnplugMidReplyIsALinkFailureWithTheDriversText) {
  device->on(kStateRequest, {{stateReply(6, oddValues()), 3000}});
  device->faults().unplugAfterBytesSent = 20;
  const StateResult result = session.requestState(settings);
  EXPECT_EQ(result.outcome, Outcome::LinkFailed);
  EXPECT_EQ(result.message, "The connection to the pedal failed: the USB link reported an error.\n\nCheck the USB cable, then choose Disconnect, Scan and Connect.");
  EXPECT_EQ(settings.values(), ParameterValues{});
}

struct CommandCase {
  const char* name;
  std::function<CommandResult(PedalSession&, PedalSettings&)> run;
  Bytes wire;
  // The wire for each case is checked in full, and a pauseMs above 0 must be the last sleep taken.
  int pauseMs;  // the pause after the message; 0 for none
};

// Worked values: footswitch {true, false} gives 0x01, 0x00; tuning 2 with variation -1 gives 0x02,
// 0xFF; channel "16" gives 0x10. eraseEeprom(16, 300) gives 0x00 0x10 and 0x01 0x2C, two bytes
// each with the high byte first. rawSend and writeParameter both send 0x01 followed by a two-byte
// address and a four-byte value.
TEST_F(PedalSessionTest, CommandsSendTheirBytesAndTakeTheirPauses) {
  const Confirm yes = [](std::string_view) { return true; };
  settings.tuning = 2;
  settings.pitchVariation = -1;
  settings.footswitch = {true, false};
  settings.slotItems = {1, 0, 0, 0, 2};
  settings.parameters.setValue(P::InputLevel, 0x00123456);
  const CommandCase cases[] = {
      {"footswitch", [](PedalSession& s, PedalSettings& st) { return s.setFootswitch(st); }, {0x08, 0x01, 0x00}, 0},
      {"tuning", [&](PedalSession& s, PedalSettings& st) { return s.setTuning(st, yes); }, {0x09, 0x02, 0xFF}, 100},
      {"midi", [](PedalSession& s, PedalSettings&) { return s.setMidiChannel("16"); }, {0x07, 0x10}, 0},
      {"store",
       [&](PedalSession& s, PedalSettings& st) { return s.storeSettings(st, yes); },
       {0x03, 0x00, 0x12, 0x34, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       100},
      {"assign",
       [&](PedalSession& s, PedalSettings& st) { return s.assign(st, yes); },
       {0x04, 1, 0, 0, 0, 1, 0x00, 0x2A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD},
       100},
      {"eeprom erase", [](PedalSession& s, PedalSettings&) { return s.eraseEeprom(16, 300); },
       {0x0B, 0x00, 0x10, 0x01, 0x2C}, 100},
      {"raw send", [](PedalSession& s, PedalSettings&) { return s.rawSend("0012", "00400000"); },
       {0x01, 0x00, 0x12, 0x00, 0x40, 0x00, 0x00}, 0},
      {"parameter write", [](PedalSession& s, PedalSettings&) { return s.writeParameter({P::Dry, 0x0A, 0x7FE000}); },
       {0x01, 0x00, 0x0A, 0x00, 0x7F, 0xE0, 0x00}, 0},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    device->clearReceived();
    host.sleeps.clear();
    const CommandResult result = c.run(session, settings);
    EXPECT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(received(), c.wire);
    if (c.pauseMs > 0) {
      ASSERT_FALSE(host.sleeps.empty());
      EXPECT_EQ(host.sleeps.back(), c.pauseMs);
    }
  }
}

// Each command that asks a question returns Cancelled when the answer is no, and none of them puts
// a byte on the wire.
TEST_F(PedalSessionTest, QuestionsAnsweredNoSendNothing) {
  const Confirm no = [](std::string_view) { return false; };
  for (auto run : {+[](PedalSession& s, PedalSettings& st, const Confirm& c) { return s.assign(st, c); },
                   +[](PedalSession& s, PedalSettings& st, const Confirm& c) { return s.storeSettings(st, c); },
                   +[](PedalSession& s, PedalSettings& st, const Confirm& c) { return s.setTuning(st, c); },
                   +[](PedalSession& s, PedalSettings&, const Confirm& c) { return s.uploadTuningData(c); }}) {
    EXPECT_EQ(run(session, settings, no).outcome, Outcome::Cancelled);
  }
  EXPECT_TRUE(received().empty());
}

// The wire is three leading bytes followed by kTuningDataBytes of table, and the first sleep is
// the preamble pause.
TEST_F(PedalSessionTest, TuningDataGoesAfterThePreambleAndItsPause) {
  ASSERT_TRUE(session.uploadTuningData([](std::string_view) { return true; }).ok());
  const Bytes wire = received();
  ASSERT_EQ(wire.size(), 2u + 1u + kTuningDataBytes);
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 3), (Bytes{0x0D, 0x00, 0x0E}));
  EXPECT_EQ(host.sleeps.front(), PedalSession::kUploadPreamblePauseMs);
}

// "12G4" is not hex, so the upload fails with BadReply before anything is sent. "abcd" goes out as
// 0xAB 0xCD after 0x0D 0x00, the callback runs, and the pedal's text comes back as the message.
// The unanswered upload must stop within the 300 ms limit plus the preamble pause and 50 ms.
TEST_F(PedalSessionTest, AlgorithmUploadChecksTheImageFirstAndReturnsTheAnswer) {
  EXPECT_EQ(session.uploadAlgorithm("X", "12G4", 500).outcome, Outcome::BadReply);
  EXPECT_TRUE(received().empty());

  device->on({0xAB, 0xCD}, {{"Upload complete\r\n", 5000}});
  bool sent = false;
  const CommandResult result = session.uploadAlgorithm("X", "abcd", 500, [&] { sent = true; });
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_TRUE(sent);
  EXPECT_EQ(result.message, "Upload complete\r\n");
  EXPECT_EQ(received(), (Bytes{0x0D, 0x00, 0xAB, 0xCD}));
  EXPECT_TRUE(logged("received: Upload complete\r\n"));

  // A pedal that does not answer ends the wait at the limit.
  device->clearReceived();
  const std::int64_t start = host.nowMs();
  EXPECT_EQ(session.uploadAlgorithm("X", "0102", 300).outcome, Outcome::Timeout);
  EXPECT_LE(host.nowMs() - start, 300 + PedalSession::kUploadPreamblePauseMs + 50);
}

// readEeprom(0x50, 5, 6) sends the two addresses as two bytes each. The replies 17 and 18 are
// logged in hex as 11 and 12 under addresses 5 and 6, and the EEPROM read flag is cleared
// afterwards.
TEST_F(PedalSessionTest, EepromReadListsTheRangeFromItsStart) {
  device->on({0x0C, 0x50, 0x00, 0x05, 0x00, 0x06}, {{"17\r\n18\r\n", 3000}});
  ASSERT_TRUE(session.readEeprom(0x50, 5, 6).ok());
  EXPECT_TRUE(logged("5:    11"));
  EXPECT_TRUE(logged("6:    12"));
  EXPECT_FALSE(link.eepromReadActive);
}

// While an Exchange is held, each command returns Busy, logs the busy line and sends nothing. Once
// the transport is closed, setFootswitch fails with the connect-first text, and rawSend with these
// fields reports BadReply.
TEST_F(PedalSessionTest, BusyOrClosedLinksSendNothing) {
  {
    PedalLink::Exchange held(link);
    EXPECT_EQ(session.setMidiChannel("1").outcome, Outcome::Busy);
    EXPECT_EQ(session.requestState(settings).outcome, Outcome::Busy);
    EXPECT_EQ(session.writeParameter({P::Dry, 1, 2}).outcome, Outcome::Busy);
    EXPECT_EQ(host.logLines.back(), "busy: the pedal is answering another command; the change was not sent");
  }
  EXPECT_TRUE(received().empty());
  transport.close();
  const CommandResult closed = session.setFootswitch(settings);
  EXPECT_EQ(closed.outcome, Outcome::LinkFailed);
  EXPECT_EQ(closed.message, "No pedal is connected. Choose Connection > Connect first.");
  EXPECT_EQ(session.rawSend("12", "34").outcome, Outcome::BadReply);
}

}  // namespace
}  // namespace marrowen
