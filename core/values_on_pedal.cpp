/*
 * Keeps the per-parameter notOnPedal flags of PedalSettings current. Loading a preset marks the
 * values that changed, and each live write sets or clears its own flag. The flags then give the
 * text the player sees and the writes that resend the marked live parameters.
 */
#include "core/values_on_pedal.h"

#include <algorithm>

namespace marrowen {

namespace {

// The parameters the panel writes live; the others follow the pedal's own controls.
bool sentLive(ParameterIndex p) {
  // Wave, low pass, high pass, first harmonic, split and range are absent, so no write is ever
  // built for them here.
  switch (p) {
    case ParameterIndex::Dry:
    case ParameterIndex::SubMix:
    case ParameterIndex::Minus1Oct:
    case ParameterIndex::Minus2Oct:
    case ParameterIndex::InputLevel:
    case ParameterIndex::HarmonicPitch:
    case ParameterIndex::WaveClip:
    case ParameterIndex::DominantNoteCut:
    case ParameterIndex::HighNotesCut: return true;
    default: return false;
  }
}

}  // namespace

void markLoadedValues(PedalSettings& settings, const ParameterValues& before,
                      const std::vector<ParameterWrite>& reached) {
  const ParameterValues now = settings.values();
  for (std::size_t i = 0; i < now.size(); ++i)
    if (now[i] != before[i]) settings.notOnPedal[i] = true;
  for (const ParameterWrite& w : reached) noteWrite(settings, w, true);
}

void noteWrite(PedalSettings& settings, const ParameterWrite& write, bool reached) {
  const auto i = static_cast<std::size_t>(write.parameter);
  // What reached the pedal is on it only when it is what the model holds.
  settings.notOnPedal[i] = !(reached && write.value == settings.values()[i]);
}

bool anyNotOnPedal(const PedalSettings& settings) {
  return std::any_of(settings.notOnPedal.begin(), settings.notOnPedal.end(), [](bool b) { return b; });
}

std::vector<ParameterWrite> writesOfValuesNotOnPedal(const PedalSettings& settings) {
  std::vector<ParameterWrite> writes;
  if (!settings.addressesKnown) return writes;
  for (int i = 0; i < kParameterCount; ++i) {
    const auto p = static_cast<ParameterIndex>(i);
    if (!settings.notOnPedal[std::size_t(i)] || !sentLive(p)) continue;
    const bool noteCut = p == ParameterIndex::DominantNoteCut || p == ParameterIndex::HighNotesCut;
    writes.push_back({p, settings.parameters.address(p), settings.value(p), noteCut});
  }
  return writes;
}

std::string notOnPedalText(const PedalSettings& settings) {
  std::string names;
  for (int i = 0; i < kParameterCount; ++i)
    if (settings.notOnPedal[std::size_t(i)])
      names += (names.empty() ? "" : ", ") + std::string(kParameterBlockOrder[std::size_t(i)]);
  // Names are listed in block order, separated by commas, with a closing period.
  return names.empty() ? std::string() : "Not on the pedal: " + names + ".";
}

}  // namespace marrowen
