/*
 * Checks the builders of messages sent to the pedal. Each returns a PedalMessage with its bytes, a
 * hex() text and log lines, and multi-byte fields go most significant byte first.
 * buildAssignMessage also writes the tuning into the set when a note-cut parameter sits on the
 * third slot, and buildStoreSettingsMessage later sends that value, so assignment must come before
 * storing for the tuning to be carried. The helpers that read text fields return nothing or a
 * refusal on bad input.
 */
#include "core/pedal_messages.h"

#include <gtest/gtest.h>

#include "core/hex_text.h"

using namespace marrowen;

namespace {

constexpr const char* kCarriedHeader =
    "001220000B00E800770073000300CC00DE00A000E9004C005B0051000A006E00E7001B000C";

// EXPECT_TRUE flags a header that fails to parse but still returns the set, so the test carries on
// with the addresses left at their start values.
ParameterSet carriedParameters() {
  ParameterSet set;
  EXPECT_TRUE(assignParameterAddresses(set, kCarriedHeader));
  return set;
}

std::vector<std::string> logTexts(const std::vector<LogLine>& log) {
  std::vector<std::string> texts;
  for (const auto& line : log) texts.push_back(line.text);
  return texts;
}

}  // namespace

// A write is 0x01, a two-byte address and a four-byte value, 7 bytes; parameterWrite logs nothing,
// and loggedParameterWrite sends the same bytes with one log line.
TEST(PedalMessages, ParameterWrites) {
  EXPECT_EQ(parameterWrite(0x000A, 0x003FC000).bytes,
            (std::vector<std::uint8_t>{0x01, 0x00, 0x0A, 0x00, 0x3F, 0xC0, 0x00}));
  EXPECT_EQ(parameterWrite(0x006E, kHarmonicPitchTable[24]).hex(), "01006E00800000");
  EXPECT_TRUE(parameterWrite(0x006E, 0).log.empty());
  // Address and value go most significant byte first; a negative value as two's complement.
  struct Case {
    std::uint16_t address;
    std::uint32_t value;
    std::vector<std::uint8_t> wire;
  };
  const Case cases[] = {
      {0x0012, 5, {0x01, 0x00, 0x12, 0x00, 0x00, 0x00, 0x05}},
      {0x0001, static_cast<std::uint32_t>(-2), {0x01, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFE}},
      {0xFFFF, 0x7FFFFFFF, {0x01, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) EXPECT_EQ(loggedParameterWrite(c.address, c.value).bytes, c.wire) << c.address;
  auto logged = loggedParameterWrite(0x001B, 1);
  EXPECT_EQ(logged.hex(), "01001B00000001");
  EXPECT_EQ(logged.bytes.size(), 7u);
  EXPECT_EQ(logTexts(logged.log), std::vector<std::string>{"write to DSP msg: 01001B00000001"});
  EXPECT_EQ(buildStateRequest().bytes, (std::vector<std::uint8_t>{0x02, 0x00}));
  EXPECT_EQ(buildUploadPreamble().bytes, (std::vector<std::uint8_t>{0x0D, 0x00}));
}

// The layout is 0x04, one byte per slot, then a two-byte address per slot, 16 bytes in all; an
// empty slot has 00 and FFFF, and with no note cut assigned the set's value is left alone.
TEST(PedalMessages, AssignNothingAssigned) {
  ParameterSet set = carriedParameters();
  auto message = buildAssignMessage({0, 0, 0, 0, 0}, set, 1);
  EXPECT_EQ(message.hex(), "040000000000FFFFFFFFFFFFFFFFFFFF");
  EXPECT_EQ(logTexts(message.log), (std::vector<std::string>{"lenght of assign message in bytes: 16",
                                                           "assign message: 040000000000FFFFFFFFFFFFFFFFFFFF"}));
  EXPECT_EQ(set.value(ParameterIndex::DominantNoteCut), 0u);
}

TEST(PedalMessages, AssignEverySlotStoresTuningOnlyThroughControlThree) {
  ParameterSet set = carriedParameters();
  set.setValue(ParameterIndex::HighNotesCut, 1);
  // Input Level, Wave Clip, Dominant Note Cut, High Notes Cut, Preset; tuning 1.
  auto message = buildAssignMessage({1, 3, 1, 2, 2}, set, 1);
  EXPECT_EQ(message.hex(), "040101010101000A00E7001B000CFFFD");
  EXPECT_EQ(message.bytes.size(), 16u);
  EXPECT_EQ(set.value(ParameterIndex::DominantNoteCut), 0x00000100u);
  EXPECT_EQ(set.value(ParameterIndex::HighNotesCut), 1u);
}

TEST(PedalMessages, AssignSlotCases) {
  struct Case {
    SlotItems items;
    std::uint8_t tuning;
    const char* text;
    std::uint32_t dominant_value;  // starts at 1
    std::uint32_t high_value;      // starts at 1
  };
  // High Notes Cut on the third slot takes tuning 2 as 0x200 but is left alone for tuning 0; in
  // the third case no note cut sits on the third slot, so tuning 7 changes nothing.
  const Case cases[] = {
      // No tuning: the note cut value is left alone.
      {{0, 0, 2, 0, 0}, 0, "040000010000FFFFFFFF000CFFFFFFFF", 1, 1},
      {{0, 0, 2, 0, 0}, 2, "040000010000FFFFFFFF000CFFFFFFFF", 1, 0x200},
      {{2, 2, 0, 1, 1}, 7, "040101000101006E006EFFFF001BFFFE", 1, 1},
      // Items outside a slot's list go out as "Not Assigned", never as a short message.
      {{4, -1, 3, 9, 3}, 5, "040101010101FFFFFFFFFFFFFFFFFFFF", 1, 1},
  };
  for (const auto& c : cases) {
    ParameterSet set = carriedParameters();
    set.setValue(ParameterIndex::DominantNoteCut, 1);
    set.setValue(ParameterIndex::HighNotesCut, 1);
    std::string expected = c.text;
    auto message = buildAssignMessage(c.items, set, c.tuning);
    EXPECT_EQ(message.hex(), expected);
    EXPECT_EQ(set.value(ParameterIndex::DominantNoteCut), c.dominant_value) << expected;
    EXPECT_EQ(set.value(ParameterIndex::HighNotesCut), c.high_value) << expected;
  }
}

// The layout is 0x08, then the short-press byte and the long-press byte; the log repeats the hex
// after its labelled line.
TEST(PedalMessages, FootswitchBehaviour) {
  struct Case {
    FootswitchChoice choice;
    const char* text;
  };
  const Case cases[] = {
      {{false, false}, "080000"},  // the panel's initial choice
      {{true, true}, "080101"},    // short Change Preset, long Bypass
      {{false, true}, "080001"},   // both Bypass
  };
  for (const auto& c : cases) {
    auto message = buildFootswitchMessage(c.choice);
    EXPECT_EQ(message.hex(), c.text);
    EXPECT_EQ(logTexts(message.log),
              (std::vector<std::string>{std::string("footswitch behaviour message: ") + c.text, c.text}));
  }
}

// The layout is 0x03 and five four-byte values, 21 bytes, matching the log's second line; the
// values go in the order Input Level, Harmonic Pitch, Wave Clip, Dominant Note Cut and a fifth
// left 0 here.
TEST(PedalMessages, StoreSettings) {
  ParameterSet set;
  auto empty = buildStoreSettingsMessage(set);
  EXPECT_EQ(empty.hex(), "03" + std::string(40, '0'));
  EXPECT_EQ(logTexts(empty.log), (std::vector<std::string>{"Store settings message (HEX): 03" + std::string(40, '0'), "21"}));

  set.setValue(ParameterIndex::InputLevel, dialAngleToValue(90));
  set.setValue(ParameterIndex::HarmonicPitch, kHarmonicPitchTable[12]);
  set.setValue(ParameterIndex::WaveClip, dialAngleToValue(-135));
  set.setValue(ParameterIndex::DominantNoteCut, 1);
  set.setValue(ParameterIndex::Dry, 0x007FE000);  // standard values are not stored
  EXPECT_EQ(buildStoreSettingsMessage(set).hex(), "03" "003FC000" "00400000" "00000000" "00000001" "00000000");
}

TEST(PedalMessages, StoreSettingsCarriesTuningFromAssignment) {
  ParameterSet set = carriedParameters();
  buildAssignMessage({0, 0, 1, 0, 0}, set, 2);
  auto bytes = std::optional<std::vector<std::uint8_t>>(buildStoreSettingsMessage(set).bytes);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 21u);
  // Bytes 13 to 16 are the fourth value, Dominant Note Cut, holding tuning 2 as 0x200 after the
  // assignment.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin() + 13, bytes->begin() + 17),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x02, 0x00}));
}

TEST(PedalMessages, Tuning) {
  struct Case {
    std::uint8_t tuning;
    std::int8_t variation;
    const char* text;
  };
  // The layout is 0x09, the tuning byte, then the variation as a two's-complement byte: -2 is FE.
  const Case cases[] = {{1, -2, "0901FE"}, {0, 0, "090000"}, {7, 3, "090703"}, {2, -5, "0902FB"}};
  for (const auto& c : cases) {
    auto message = buildTuningMessage(c.tuning, c.variation);
    EXPECT_EQ(message.hex(), c.text);
    EXPECT_EQ(logTexts(message.log), std::vector<std::string>{std::string("Tuning Message: ") + c.text});
  }
}

// The layout is 0x07 and one channel byte, OMNI as 0 and 16 as 0x10; "0", "17", a leading zero,
// lower-case "omni" and empty text are refused.
TEST(PedalMessages, MidiChannel) {
  auto omni = buildMidiChannelMessage("OMNI");
  ASSERT_TRUE(omni);
  EXPECT_EQ(omni->hex(), "0700");
  EXPECT_EQ(omni->log, (std::vector<LogLine>{{"Midi channel: OMNI", false}, {"0700", true}}));

  struct Case {
    const char* item;
    const char* text;
  };
  const Case cases[] = {{"1", "0701"}, {"9", "0709"}, {"10", "070A"}, {"16", "0710"}};
  for (const auto& c : cases) {
    auto message = buildMidiChannelMessage(c.item);
    ASSERT_TRUE(message) << c.item;
    EXPECT_EQ(message->hex(), c.text);
    EXPECT_EQ(message->log.front().text, std::string("Midi channel: ") + c.item);
  }
  for (const char* bad : {"0", "17", "01", "omni", ""}) EXPECT_FALSE(buildMidiChannelMessage(bad)) << bad;

  auto items = midiChannelItems();
  EXPECT_EQ(items.front(), "OMNI");
  EXPECT_EQ(items[10], "10");
  EXPECT_EQ(items.back(), "16");
}

TEST(PedalMessages, EepromAndRawSend) {
  // Erase is 0x0B with two-byte start and end, and its log "5" matches its byte length; read is
  // 0x0C, an I2C address byte, start and end. A raw send needs exactly four and eight hex digits
  // and builds a parameter write, and an I2C address needs exactly two.
  const PedalMessage erase = buildEepromEraseMessage(0, 16383);
  EXPECT_EQ(erase.hex(), "0B00003FFF");
  EXPECT_EQ(logTexts(erase.log), (std::vector<std::string>{"5", "0B00003FFF"}));
  EXPECT_EQ(buildEepromReadMessage(0x51, 16, 17).hex(), "0C5100100011");
  EXPECT_EQ(buildRawSendMessage("00aB", "00400000")->bytes,
            (std::vector<std::uint8_t>{0x01, 0x00, 0xAB, 0x00, 0x40, 0x00, 0x00}));
  EXPECT_EQ(i2cAddressOf("50"), 0x50);
  EXPECT_EQ(i2cAddressOf("51"), 0x51);
  for (const char* bad : {"5", "500", "5G", ""}) EXPECT_FALSE(i2cAddressOf(bad)) << bad;
  for (auto [address, data] : {std::pair{"012", "00400000"}, {"0012", "0040000"}, {"0012", "0040000G"}, {"", ""}})
    EXPECT_FALSE(buildRawSendMessage(address, data)) << address << " " << data;
}

// Fields are read as decimal with an optional "+"; text that is not an integer, or is too big to
// parse, is refused by quoting it, and the rest must lie in 0..16383 with the end not below the
// start.
TEST(PedalMessages, EepromRangeFields) {
  struct Case {
    const char* start;
    const char* end;
    bool ok;
    const char* refusal;
  };
  const std::string range = "The EEPROM addresses run from 0 to 16383 and the end address must not be below the start address.";
  const Case cases[] = {
      {"0", "16383", true, ""},
      {"+5", "5", true, ""},
      {"x1", "5", false, "'x1' is not a valid integer value"},
      {"1", "", false, "'' is not a valid integer value"},
      {"9", "8", false, range.c_str()},
      {"-1", "8", false, range.c_str()},
      {"0", "16384", false, range.c_str()},
      {"0", "99999999999", false, "'99999999999' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    const EepromRange r = eepromRangeOf(c.start, c.end);
    EXPECT_EQ(r.range.has_value(), c.ok) << c.start << ".." << c.end;
    EXPECT_EQ(r.refusal, c.refusal) << c.start << ".." << c.end;
  }
}
