// The state readout over any reply: decoded as the pedal's bytes would be, then shown.
#include <span>

#include "core/parameter_model.h"
#include "core/reply_decoder.h"
#include "core/state_readout.h"
#include "core/state_rules.h"
#include "fuzz_input.h"

using namespace marrowen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  // An odd first byte hands the remaining bytes straight to the readout as entries; an even one
  // runs them through ReplyDecoder first, so that only entries the decoder can produce are tried.
  const bool rawEntries = in.byte() & 1;
  ParameterSet parameters;
  std::vector<std::uint8_t> entries;
  if (rawEntries) {
    const std::string_view rest = in.rest();
    entries.assign(rest.begin(), rest.end());
  } else {
    ReplyDecoder decoder;
    const std::string_view rest = in.rest();
    decoder.feed(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
    // A reply the decoder refuses never reaches the readout, so nothing is checked for it.
    if (decoder.failed()) return 0;
    entries = decoder.entries();
  }
  const ReadoutResult result = decodeDeviceState(std::span<const std::uint8_t>(entries), parameters);
  // A state must come back exactly when the entry count is kStateReplyLength and stateReplyFault
  // finds nothing; otherwise an error text must.
  const bool plausible = entries.size() == kStateReplyLength && !stateReplyFault(entries);
  fuzz::Expect(result.state.has_value() == plausible, "state iff a whole, plausible reply");
  if (!result.state) {
    fuzz::Expect(!result.error.empty(), "no state and no message");
    return 0;
  }
  fuzz::Expect(result.state->footswitch.choice.has_value(), "a plausible footswitch code without a choice");
  fuzz::Expect(result.state->tuning.item.has_value(), "a plausible tuning without an item");
  fuzz::Expect(!result.state->versions.firmwareVersion || *result.state->versions.firmwareVersion >= 5,
               "a firmware older than any known was taken");
  // Dial angles derived from the decoded values must lie in (-180, 180]: 180 passes, -180 fails.
  const PanelSettings panel = panelSettingsOfValues(result.state->parameters.values);
  for (int angle : {panel.dryDialAngle, panel.subMixDialAngle, panel.minus1OctDialAngle, panel.minus2OctDialAngle,
                    panel.lowPassDialAngle, panel.highPassDialAngle, panel.firstHarmonicDialAngle, panel.rangeDialAngle,
                    panel.inputLevelDialAngle, panel.clipWaveDialAngle}) {
    fuzz::Expect(angle > -180 && angle <= 180, "dial angle out of the circle");
  }
  // Assignment items may be absent; a present one must not be negative.
  for (const auto& item : result.state->assignments.items) {
    if (item) fuzz::Expect(*item >= 0, "negative assignment item");
  }
  return 0;
}
