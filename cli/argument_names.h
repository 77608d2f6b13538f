#pragma once
// How the terminal program's arguments name things: parameters, control slots and their
// items, tunings, footswitch actions, MIDI channels, notes, effects and firmware images.
// A name is accepted as the editor shows it, without regard to case, or as a simple slug
// of it: "Input Level", "input level", "input-level" and "INPUT_LEVEL" are one name.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/control_slots.h"
#include "core/parameter_model.h"

namespace marrowen::cli {

// Lower case; every run of spaces, underscores and hyphens between two other characters
// becomes one hyphen, and such runs at either end are dropped ("-1 Oct" is "1-oct").
std::string slugOf(std::string_view text);
bool sameName(std::string_view given, std::string_view name);

// Index of the first of `names` that `given` names; none when it names none.
std::optional<int> indexOfName(std::string_view given, std::span<const std::string_view> names);
std::optional<int> indexOfName(std::string_view given, const std::vector<std::string>& names);

// The parameters `set` changes, as the panel lets the player change them.
enum class SetKind { Level, PitchStep, NoteCut };
struct SettableParameter {
  ParameterIndex parameter;
  SetKind kind;
};
// The parameter a name gives ("Input Level", "wave-clip", "pitch", "dominant notes cut"),
// or none. `known` tells whether the name is one of the fifteen at all.
std::optional<SettableParameter> settableParameter(std::string_view given, bool* known = nullptr);
// The names `set` accepts, for help texts and errors.
std::string settableParameterNames();

// A level 0..1023, a pitch step "-12".."+12" (its item index 0..24; "3" is "+3") and a
// note cut "on"/"off" (also 1/0, yes/no, true/false); none for anything else.
std::optional<int> levelOf(std::string_view text);
std::optional<int> pitchStepOf(std::string_view text);
std::optional<bool> switchOf(std::string_view text);

// A control slot: 1..4 or I..IV ("Control III" too) and "remote" ("Remote Footswitch").
std::optional<ControlSlot> slotOf(std::string_view text);
// An item of a slot's list ("none" is "Not Assigned"; "pitch" is "1st Harmonic Pitch").
std::optional<int> slotItemOf(ControlSlot slot, std::string_view text);
// The items a slot offers, joined for messages.
std::string slotItemNames(ControlSlot slot);
std::string_view slotName(ControlSlot slot);
std::string_view slotItemName(ControlSlot slot, int item);

// A tuning item: its number 0..7, its name ("Drop D (DADGBE)"), the name before its
// brackets ("drop-d") or "none".
std::optional<int> tuningOf(std::string_view text);
std::string tuningNames();
// A pitch variation item's text "-5".."+3" ("2" is "+2").
std::optional<std::string> pitchVariationOf(std::string_view text);

// A footswitch press action: true for Change Preset ("change-preset", "preset"), false for
// Bypass.
std::optional<bool> changePresetOf(std::string_view text);

// A MIDI menu item ("OMNI", "1".."16") for "omni" or a channel number.
std::optional<std::string> midiItemOf(std::string_view text);

// What is wrong with the hex fields of `raw` (an address of 4 digits, data of 8), in plain
// words with how to write them; empty when both are right.
std::string rawSendProblem(std::string_view address, std::string_view data);

// A note of the coefficient generator ("A1".."G#5"): its index in the note list.
std::optional<int> noteOf(std::string_view text);

}  // namespace marrowen::cli
