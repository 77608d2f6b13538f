#pragma once
// What the editor knows of the pedal's settings, and the panel's rules over it.
//
// The fifteen values are kept at full precision, exactly as the pedal reported them, a
// preset held them or the player's last turn set them; the panel only renders them. A
// dial that cannot show a value exactly never changes it: only the player's own turn of
// that dial does. Every rule the panel follows (refusals, tuning checks, which live
// writes a readout or a preset sends) lives here, so the rules the tests check are the
// rules that run.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/control_slots.h"
#include "core/parameter_model.h"
#include "core/state_readout.h"

namespace marrowen {

// One live parameter write: opcode 0x01, the parameter's address and its wire value.
// `logged` writes put "write to DSP msg: " + their text in the log (the note cut boxes).
struct ParameterWrite {
  ParameterIndex parameter = ParameterIndex::Dry;
  std::uint16_t address = 0;
  std::uint32_t value = 0;
  bool logged = false;

  bool operator==(const ParameterWrite&) const = default;
};

using ParameterValues = std::array<std::uint32_t, kParameterCount>;

struct PedalSettings {
  // Addresses and values of the fifteen parameters, and which are assigned to a control.
  ParameterSet parameters;
  // True once an algorithm header gave the addresses; no live write goes out before.
  bool addressesKnown = false;
  // The item each control slot's combo box shows (Controls I to IV, remote footswitch).
  SlotItems slotItems{};
  // Footswitch behaviour: short press Bypass and long press Change Preset at first.
  FootswitchChoice footswitch{};
  // The footswitch code of the last state reply.
  std::uint16_t footswitchMode = 0;
  std::uint8_t tuning = 0;          // item of the tuning list; 0 is "No Tuning Selected"
  std::int8_t pitchVariation = 0;   // semitones, -5..+3
  // Versions of the last state reply; none before the first or when not decimal.
  std::optional<int> firmwareVersion;
  std::optional<int> algorithmVersion;
  // Values the panel shows that the pedal does not hold: loaded from a preset without
  // being sent, or an edit that did not reach it. A Request clears them all.
  std::array<bool, kParameterCount> notOnPedal{};

  ParameterValues values() const { return parameters.values(); }
  std::uint32_t value(ParameterIndex index) const { return parameters.value(index); }
  bool controlAssigned(ControlSlot slot) const {
    return slotItems[static_cast<std::size_t>(slot)] != kNotAssignedItem;
  }
  // True for an assignable parameter that one of the pedal's controls has taken over.
  bool isAssigned(ParameterIndex index) const;
};

// Takes the addresses of an algorithm image's header; false (nothing changed) when the
// header is short or not hex.
bool takeAddresses(PedalSettings& settings, std::string_view imageText);

// What a change on the panel does beyond the model: the writes to send, in order, and
// the messages the player sees.
struct PanelEffects {
  std::vector<ParameterWrite> writes;
  std::vector<std::string> messages;
};

// The state reply onto the model. The parameters whose panel control changes are written
// back with exactly the values read (the pedal keeps what it has), never refused and
// never re-checked against the tuning: a read does not change the pedal.
PanelEffects applyReadout(PedalSettings& settings, const DeviceState& state);

// A preset's values onto the model. A control that changes runs its handler's rules as a
// player's edit would: an assigned parameter is refused with a message (the pedal keeps
// its value), a note cut without a tuning is cleared with a message and written as 0;
// every other changed control sends exactly the loaded value.
PanelEffects applyPreset(PedalSettings& settings, const ParameterValues& values);

// The player's edits. `refused` edits change nothing and send nothing: the control shows
// the model's value again.
struct EditOutcome {
  std::optional<ParameterWrite> write;
  std::string message;   // for the player; empty when there is none
  bool refused = false;
};
// A turn of a live dial (Input Level, Wave Clip) to a 10-bit level.
EditOutcome turnDial(PedalSettings& settings, ParameterIndex parameter, int level);
// A pitch step of "1st Harmonic Pitch" (item 0..24).
EditOutcome choosePitchStep(PedalSettings& settings, int item);
// Ticking or clearing a note cut box. Ticking without a tuning is answered with a
// message and sends 0, as clearing does.
EditOutcome setNoteCut(PedalSettings& settings, ParameterIndex parameter, bool checked);
// An item of a control slot's combo box. A note cut on Control III or IV needs a tuning:
// without one the slot goes back to "Not Assigned" with a message.
EditOutcome chooseSlotItem(PedalSettings& settings, ControlSlot slot, int item);
// The tuning item and the pitch variation item's text.
void chooseTuning(PedalSettings& settings, int item);
// Returns the log line "Semitones variation: HH", or none for an unknown item text.
std::optional<std::string> choosePitchVariation(PedalSettings& settings, std::string_view itemText);

}  // namespace marrowen
