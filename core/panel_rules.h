#pragma once
// Decisions of the parameter panel's handlers that need no window: which edits are
// refused, the tuning checks of the note cut controls, and the tuning choices.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marrowen {

inline constexpr std::string_view kAssignedParameterMessage =
    "This parameter is currently assigned and cannot be controlled from here";
inline constexpr std::string_view kNoteCutWithoutTuningMessage =
    "Make sure you have uploaded a tuning before setting this parameter";
inline constexpr std::string_view kAssignWithoutTuningMessage =
    "No tuning selected, Select a tuning before assigning this parameter";

// Items of the tuning combo box; the item index is the tuning index sent to the pedal.
inline constexpr int kNoTuningSelected = 0;
inline constexpr std::array<std::string_view, 8> kTuningItems = {
    "No Tuning Selected", "Standard (EADGBE)", "Drop D (DADGBE)",   "DADGAD",
    "open D (DADF#AD)",   "Blues G (DGDGBD)",  "Open A (EAC#EAE)", "Baritone (BEADF#B)"};

// Items of the pitch variation combo box, in semitones; "0" is selected at first.
inline constexpr std::array<std::string_view, 9> kPitchVariationItems = {"-5", "-4", "-3", "-2", "-1",
                                                                        "0",  "+1", "+2", "+3"};
inline constexpr int kInitialPitchVariationItem = 5;

// Semitones of a pitch variation item ("+3" is 3); none for any other text.
std::optional<std::int8_t> pitchVariationOfItem(std::string_view itemText);
// "Semitones variation: " + the variation as a two's-complement byte ("-1" gives FF).
std::string semitonesVariationLogLine(std::int8_t pitchVariation);

// An assigned parameter is not edited from the panel, except by the Request readout.
inline bool editRefused(bool isAssigned, bool readoutInProgress) {
  return isAssigned && !readoutInProgress;
}

// What a note cut check box's change does once it is not refused.
struct NoteCutChange {
  bool showTuningMessage = false;  // kNoteCutWithoutTuningMessage
  bool uncheck = false;              // clear the box again
  std::uint32_t value = 0;           // value written to the pedal
};
// Ticking without a tuning is undone with a message; clearing never needs a tuning.
NoteCutChange noteCutCheckChange(bool checked, std::uint8_t selectedTuning);

// True when a note cut item (1 or 2) chosen on Control III or IV must go back to
// "Not Assigned" with kAssignWithoutTuningMessage.
bool noteCutAssignNeedsTuning(int item, std::uint8_t selectedTuning, bool readoutInProgress);

}  // namespace marrowen
