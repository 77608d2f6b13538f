#include "core/values_on_pedal.h"

#include <gtest/gtest.h>

namespace marrowen {
namespace {

PedalSettings withAddresses() {
  PedalSettings s;
  for (int i = 0; i < kParameterCount; ++i) s.parameters.setAddress(static_cast<ParameterIndex>(i), std::uint16_t(0x10 + i));
  s.addressesKnown = true;
  return s;
}

TEST(ValuesOnPedal, ALoadMarksWhatChangedAndWasNotSent) {
  PedalSettings s = withAddresses();
  const ParameterValues before = s.values();
  ParameterValues loaded = before;
  loaded[0] = 0x00400000;   // Dry, sent
  loaded[5] = 20;           // Low Pass: the pedal's own knob
  loaded[12] = 0x00200000;  // Wave Clip, not sent (no pedal)
  s.parameters.setValues(loaded);
  markLoadedValues(s, before, {{ParameterIndex::Dry, 0x10, 0x00400000, false}});
  EXPECT_EQ(notOnPedalText(s), "Not on the pedal: Low Pass, Wave Clip.");
  EXPECT_TRUE(anyNotOnPedal(s));

  // Only what the panel sends live goes out again, exactly as held.
  const std::vector<ParameterWrite> writes = writesOfValuesNotOnPedal(s);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], (ParameterWrite{ParameterIndex::WaveClip, 0x1C, 0x00200000, false}));
  noteWrite(s, writes[0], true);
  EXPECT_EQ(notOnPedalText(s), "Not on the pedal: Low Pass.");

  // An edit that did not reach the pedal is marked; one that did is not.
  noteWrite(s, {ParameterIndex::Dry, 0x10, 0x00400000, false}, false);
  EXPECT_EQ(notOnPedalText(s), "Not on the pedal: Dry, Low Pass.");
  noteWrite(s, {ParameterIndex::Dry, 0x10, 0x00400000, false}, true);
  EXPECT_EQ(notOnPedalText(s), "Not on the pedal: Low Pass.");
  // A write of another value than the model holds does not make it the pedal's.
  noteWrite(s, {ParameterIndex::Dry, 0x10, 0x00100000, false}, true);
  EXPECT_EQ(notOnPedalText(s), "Not on the pedal: Dry, Low Pass.");

  s.addressesKnown = false;
  EXPECT_TRUE(writesOfValuesNotOnPedal(s).empty()) << "nowhere to send them yet";
}

TEST(ValuesOnPedal, ARequestMakesEveryValueThePedals) {
  PedalSettings s = withAddresses();
  s.notOnPedal.fill(true);
  DeviceState state;
  state.parameters.values[0] = 0x00400000;
  applyReadout(s, state);
  EXPECT_FALSE(anyNotOnPedal(s));
  EXPECT_EQ(notOnPedalText(s), "");
  // Note cuts go out as the panel's boxes send them: logged.
  s.notOnPedal[13] = true;
  s.parameters.setValue(ParameterIndex::DominantNoteCut, 1);
  EXPECT_TRUE(writesOfValuesNotOnPedal(s).at(0).logged);
}

}  // namespace
}  // namespace marrowen
