/*
 * Applies the pedal's state replies, loaded presets and the player's panel edits to a
 * PedalSettings model, and returns the live writes and player messages that follow. Readouts and
 * presets both snapshot the old values and store the new ones. They then walk kHandledControls and
 * emit a write only for controls whose shown state changes, so writes keep that table's order.
 * Edits pass through panel_rules' editRefused, noteCutCheckChange and noteCutAssignNeedsTuning,
 * then setAndWrite, which stores the value before building the write from the model. No write
 * exists until takeAddresses has succeeded.
 */
#include "core/pedal_settings.h"

#include <algorithm>

#include "core/panel_rules.h"

namespace marrowen {

namespace {

// The panel controls that have change handlers, in the order the panel is set.
enum class Handler { Plain, Refusable, NoteCut };
// Pairs a parameter with the rules its control follows. Plain is for the mix dials. Refusable is
// where an assigned parameter refuses edits. NoteCut is for the boxes that also check the tuning
// and log their writes.
struct HandledControl {
  ParameterIndex parameter;
  Handler handler;
};
// The order here is the order of the writes in every PanelEffects.
constexpr std::array<HandledControl, 9> kHandledControls = {{
    {ParameterIndex::Dry, Handler::Plain},
    {ParameterIndex::SubMix, Handler::Plain},
    {ParameterIndex::Minus1Oct, Handler::Plain},
    {ParameterIndex::Minus2Oct, Handler::Plain},
    {ParameterIndex::InputLevel, Handler::Refusable},
    {ParameterIndex::WaveClip, Handler::Refusable},
    {ParameterIndex::HarmonicPitch, Handler::Refusable},
    {ParameterIndex::DominantNoteCut, Handler::NoteCut},
    {ParameterIndex::HighNotesCut, Handler::NoteCut},
}};

// What a control with a handler shows for a set of values; none when the value leaves
// the control as it was (a dial beyond its scale, a value no pitch step has).
std::optional<int> shownState(ParameterIndex parameter, const ParameterValues& values) {
  // The shown state is one of three kinds: a pitch item (none for a value that is no step), a
  // ticked box only for exactly 1, or a dial angle for 0..kLevelFullScale. A level above full
  // scale gives none.
  const std::uint32_t value = values[static_cast<std::size_t>(parameter)];
  switch (parameter) {
    case ParameterIndex::HarmonicPitch:
      return pitchItemOfValue(value);
    case ParameterIndex::DominantNoteCut:
    case ParameterIndex::HighNotesCut:
      return value == 1 ? 1 : 0;
    default:
      if (value > kLevelFullScale) return std::nullopt;
      return levelToAngle(value, kLevelFullScale);
  }
}

// A control counts as changed only when the new value is showable and shows differently. A level
// above full scale afterwards never counts, a move from an unshowable value to a showable one
// does, and two raw values at the same angle do not.
bool controlChanges(ParameterIndex parameter, const ParameterValues& before, const ParameterValues& after) {
  const std::optional<int> shown = shownState(parameter, after);
  return shown && shown != shownState(parameter, before);
}

// Reads the value back from the model, so callers must store it first; gives none until
// takeAddresses has supplied addresses.
std::optional<ParameterWrite> writeOf(const PedalSettings& settings, ParameterIndex parameter, bool logged) {
  if (!settings.addressesKnown) return std::nullopt;
  return ParameterWrite{parameter, settings.parameters.address(parameter), settings.value(parameter), logged};
}

void addWrite(PanelEffects& effects, const PedalSettings& settings, ParameterIndex parameter, bool logged) {
  if (auto write = writeOf(settings, parameter, logged)) effects.writes.push_back(*write);
}

bool isNoteCut(ParameterIndex parameter) {
  return parameter == ParameterIndex::DominantNoteCut || parameter == ParameterIndex::HighNotesCut;
}

}  // namespace

// A non-assignable parameter is never assigned; the short-circuit means assignableOf is asked only
// for assignable ones.
bool PedalSettings::isAssigned(ParameterIndex index) const {
  return ParameterSet::isAssignable(index) && parameters.assignableOf(index).isAssigned;
}

// Sets addressesKnown only when the header gave addresses; a failed header leaves the flag as it
// was.
bool takeAddresses(PedalSettings& settings, std::string_view imageText) {
  if (!assignParameterAddresses(settings.parameters, imageText)) return false;
  settings.addressesKnown = true;
  return true;
}

PanelEffects applyReadout(PedalSettings& settings, const DeviceState& state) {
  settings.firmwareVersion = state.versions.firmwareVersion;
  settings.algorithmVersion = state.versions.algorithmVersion;
  settings.footswitchMode = state.footswitch.mode;
  // Optional parts of the reply overwrite the model only when present, so a reply without them
  // keeps the earlier footswitch choice, slot items and tuning.
  if (state.footswitch.choice) settings.footswitch = *state.footswitch.choice;
  for (std::size_t s = 0; s < settings.slotItems.size(); ++s)
    if (const auto item = state.assignments.items[s]) settings.slotItems[s] = *item;
  // Unlike the slot items, the assigned flags are taken for every assignable parameter without a
  // presence check.
  for (std::size_t i = 0; i < settings.parameters.assignable.size(); ++i)
    settings.parameters.assignable[i].isAssigned = state.assignments.assigned[i];
  if (state.tuning.item) settings.tuning = static_cast<std::uint8_t>(*state.tuning.item);

  // The snapshot must come before setValues, because controlChanges compares the old shown state
  // with the reply's.
  const ParameterValues before = settings.values();
  settings.parameters.setValues(state.parameters.values);
  settings.notOnPedal = {};  // every value is the pedal's own now
  PanelEffects effects;
  for (const HandledControl& control : kHandledControls) {
    if (!controlChanges(control.parameter, before, state.parameters.values)) continue;
    // A readout is never refused or tuning-checked; only note cut writes are logged.
    addWrite(effects, settings, control.parameter, control.handler == Handler::NoteCut);
  }
  return effects;
}

PanelEffects applyPreset(PedalSettings& settings, const ParameterValues& values) {
  const ParameterValues before = settings.values();
  settings.parameters.setValues(values);
  PanelEffects effects;
  for (const HandledControl& control : kHandledControls) {
    const ParameterIndex parameter = control.parameter;
    if (!controlChanges(parameter, before, values)) continue;
    // Refusable and NoteCut controls both refuse an assigned parameter with a message and no
    // write. The model still holds the loaded value from setValues.
    if (control.handler != Handler::Plain && editRefused(settings.isAssigned(parameter), false)) {
      effects.messages.emplace_back(kAssignedParameterMessage);
      continue;
    }
    // A ticked note cut loaded without a tuning gets the message, and the model takes change.value
    // before addWrite reads it back.
    if (control.handler == Handler::NoteCut) {
      const NoteCutChange change = noteCutCheckChange(values[static_cast<std::size_t>(parameter)] == 1, settings.tuning);
      if (change.showTuningMessage) {
        effects.messages.emplace_back(kNoteCutWithoutTuningMessage);
        settings.parameters.setValue(parameter, change.value);
      }
    }
    // Reaching this point means the control changed and was not refused.
    addWrite(effects, settings, parameter, control.handler == Handler::NoteCut);
  }
  return effects;
}

namespace {
// A refused edit carries its message and no write.
EditOutcome refusal(std::string_view message) { return {std::nullopt, std::string(message), true}; }

// Stores the value first, then builds the write from the model. Before takeAddresses the value is
// still stored, but the write is none.
EditOutcome setAndWrite(PedalSettings& settings, ParameterIndex parameter, std::uint32_t value, bool logged) {
  settings.parameters.setValue(parameter, value);
  return {writeOf(settings, parameter, logged), {}, false};
}
}  // namespace

// A refusal leaves the value untouched. Otherwise an out-of-range level is clamped to
// 0..kMaxLevel, not refused, and stored shifted left by kLevelShift.
EditOutcome turnDial(PedalSettings& settings, ParameterIndex parameter, int level) {
  if (editRefused(settings.isAssigned(parameter), false)) return refusal(kAssignedParameterMessage);
  level = std::clamp(level, 0, kMaxLevel);
  return setAndWrite(settings, parameter, static_cast<std::uint32_t>(level) << kLevelShift, false);
}

EditOutcome choosePitchStep(PedalSettings& settings, int item) {
  // An item outside 0..kPitchStepCount - 1 is refused with no message, before the assignment is
  // checked.
  if (item < 0 || item >= kPitchStepCount) return {std::nullopt, {}, true};
  if (editRefused(settings.isAssigned(ParameterIndex::HarmonicPitch), false))
    return refusal(kAssignedParameterMessage);
  return setAndWrite(settings, ParameterIndex::HarmonicPitch, kHarmonicPitchTable[static_cast<std::size_t>(item)],
                     false);
}

EditOutcome setNoteCut(PedalSettings& settings, ParameterIndex parameter, bool checked) {
  // Refuses silently when the parameter is not one of the two note cut boxes.
  if (!isNoteCut(parameter)) return {std::nullopt, {}, true};
  if (editRefused(settings.isAssigned(parameter), false)) return refusal(kAssignedParameterMessage);
  const NoteCutChange change = noteCutCheckChange(checked, settings.tuning);
  EditOutcome outcome = setAndWrite(settings, parameter, change.value, true);
  // The tuning message comes with an accepted edit: refused stays false and the write of
  // change.value is still returned.
  if (change.showTuningMessage) outcome.message = kNoteCutWithoutTuningMessage;
  return outcome;
}

EditOutcome chooseSlotItem(PedalSettings& settings, ControlSlot slot, int item) {
  const auto s = static_cast<std::size_t>(slot);
  const bool noteCutSlot = slot == ControlSlot::Three || slot == ControlSlot::Four;
  // Only Controls III and IV check the tuning. A failing choice resets the slot rather than
  // keeping the chosen item, and is not marked refused. Neither path returns a write.
  if (noteCutSlot && noteCutAssignNeedsTuning(item, settings.tuning, false)) {
    settings.slotItems[s] = kNotAssignedItem;
    return {std::nullopt, std::string(kAssignWithoutTuningMessage), false};
  }
  // Any other item is stored as given, with no range check; buildAssignMessage treats an
  // out-of-range item as Not Assigned.
  settings.slotItems[s] = item;
  return {};
}

void chooseTuning(PedalSettings& settings, int item) {
  // Out-of-range items are ignored without a message.
  if (item >= 0 && item < static_cast<int>(kTuningItems.size())) settings.tuning = static_cast<std::uint8_t>(item);
}

std::optional<std::string> choosePitchVariation(PedalSettings& settings, std::string_view itemText) {
  // Unknown item text leaves pitchVariation as it was.
  const std::optional<std::int8_t> variation = pitchVariationOfItem(itemText);
  if (!variation) return std::nullopt;
  settings.pitchVariation = *variation;
  return semitonesVariationLogLine(*variation);
}

}  // namespace marrowen
