/*
 * Turns the terminal program's argument text into the indices, flags and item texts the commands
 * use, and turns indices back into names for messages. Most lookups go through slugOf and
 * sameName, so case and separators do not matter. Signed steps are instead normalised by
 * signedText and matched exactly, because the lists write "+3" where a player may write "3", and a
 * slug would keep that difference. Parameter names pass through an alias table, are looked up in
 * the block order, and are then narrowed to the settable ones. rawSendProblem words hex-field
 * errors, address first, as one sentence.
 */
#include "cli/argument_names.h"

#include <array>
#include <cctype>
#include <charconv>

#include "core/filter_coefficients.h"
#include "core/hex_text.h"
#include "core/panel_rules.h"
#include "core/pedal_messages.h"

namespace marrowen::cli {

namespace {

bool isSeparator(char c) { return c == ' ' || c == '_' || c == '-'; }

// Accepts one optional leading plus and then only a whole decimal int with nothing after it; "", a
// lone "+", "3x" and values beyond int all give none.
std::optional<int> integerOf(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A signed step as the lists write it: "0", "-3", "+3" ("3" is "+3").
std::string signedText(std::string_view text) {
  // Text that is no integer comes back unchanged, so the exact match that follows fails on it;
  // "03" becomes "+3" and "-0" becomes "0".
  const std::optional<int> value = integerOf(text);
  if (!value) return std::string(text);
  return *value > 0 ? "+" + std::to_string(*value) : std::to_string(*value);
}

// Index of the item written exactly as `text` (signs matter, so no slugs here).
std::optional<int> exactIndex(std::string_view text, std::span<const std::string_view> items) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) return static_cast<int>(i);
  return std::nullopt;
}

template <typename Names>
std::string joined(const Names& names) {
  std::string text;
  for (const auto& name : names) {
    if (!text.empty()) text += ", ";
    text += "\"" + std::string(name) + "\"";
  }
  return text;
}

// Pairs an accepted alias with the parameter name as kParameterBlockOrder writes it;
// settableParameter swaps the given name for the latter.
struct Alias {
  std::string_view alias;
  std::string_view name;
};
// Other names the editor itself uses (the check boxes' captions) and short forms.
constexpr std::array<Alias, 4> kParameterAliases = {{
    {"pitch", "1st Harmonic Pitch"},
    {"Dominant Notes Cut", "Dominant Note Cut"},
    {"High Note Cut", "High Notes Cut"},
    {"Clip Wave", "Wave Clip"},
}};

// The only parameters settableParameter returns, each with the kind of value that decides how its
// value is parsed; any other parameter in the block order is known but not settable.
constexpr std::array<SettableParameter, 5> kSettable = {{
    {ParameterIndex::InputLevel, SetKind::Level},
    {ParameterIndex::WaveClip, SetKind::Level},
    {ParameterIndex::HarmonicPitch, SetKind::PitchStep},
    {ParameterIndex::DominantNoteCut, SetKind::NoteCut},
    {ParameterIndex::HighNotesCut, SetKind::NoteCut},
}};

// Indexed by ControlSlot's value: slotName and slotOf both rely on One, Two, Three, Four and
// Remote being 0 to 4 in this order.
constexpr std::array<std::string_view, 5> kSlotNames = {"Control I", "Control II", "Control III", "Control IV",
                                                       "Remote Footswitch"};

// Slots One and Two share the level list, and Three and Four share the note-cut list; the empty
// span after the switch is reached only for a value outside the enum.
std::span<const std::string_view> itemsOf(ControlSlot slot) {
  switch (slot) {
    case ControlSlot::One:
    case ControlSlot::Two: return kLevelControlItems;
    case ControlSlot::Three:
    case ControlSlot::Four: return kNoteCutControlItems;
    case ControlSlot::Remote: return kRemoteItems;
  }
  return {};
}

}  // namespace

// A separator only sets a pending flag, and only once something has been written, so leading runs
// vanish and a trailing run never emits its hyphen: "  Input__Level-" gives "input-level".
std::string slugOf(std::string_view text) {
  std::string slug;
  bool pendingSeparator = false;
  for (char c : text) {
    if (isSeparator(c)) {
      pendingSeparator = !slug.empty();
      continue;
    }
    if (pendingSeparator) slug += '-';
    pendingSeparator = false;
    slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return slug;
}

// An empty given never matches, not even a name made only of separators, whose slug is also empty.
bool sameName(std::string_view given, std::string_view name) {
  return !given.empty() && slugOf(given) == slugOf(name);
}

// The first match wins, so when two names share a slug the earlier index is returned.
std::optional<int> indexOfName(std::string_view given, std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (sameName(given, names[i])) return static_cast<int>(i);
  return std::nullopt;
}

std::optional<int> indexOfName(std::string_view given, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (sameName(given, names[i])) return static_cast<int>(i);
  return std::nullopt;
}

// Every alias is tested and the last match wins, but the lookup below uses the swapped name, so
// "pitch" finds "1st Harmonic Pitch". known is set before the settable filter, so a real but
// unsettable parameter gives none with known true. The filter relies on each ParameterIndex value
// being its position in kParameterBlockOrder.
std::optional<SettableParameter> settableParameter(std::string_view given, bool* known) {
  std::string_view name = given;
  for (const Alias& a : kParameterAliases)
    if (sameName(given, a.alias)) name = a.name;
  const std::optional<int> index = indexOfName(name, kParameterBlockOrder);
  if (known) *known = index.has_value();
  if (!index) return std::nullopt;
  for (const SettableParameter& p : kSettable)
    if (static_cast<int>(p.parameter) == *index) return p;
  return std::nullopt;
}

// Names come in kSettable order, not in block order.
std::string settableParameterNames() {
  std::vector<std::string_view> names;
  for (const SettableParameter& p : kSettable) names.push_back(kParameterBlockOrder[static_cast<std::size_t>(p.parameter)]);
  return joined(names);
}

// Unlike integerOf, this refuses a leading plus, and the range is 0 to kMaxLevel inclusive; "-0"
// passes as 0.
std::optional<int> levelOf(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  const std::optional<int> level = integerOf(text);
  if (!level || *level < 0 || *level > kMaxLevel) return std::nullopt;
  return level;
}

// The integer check keeps non-numeric text from matching an item; "3" and "+3" give the same index
// in kHarmonicPitchItems.
std::optional<int> pitchStepOf(std::string_view text) {
  if (!integerOf(text)) return std::nullopt;
  return exactIndex(signedText(text), kHarmonicPitchItems);
}

// Matching uses sameName, so "ON" and "True" count as well.
std::optional<bool> switchOf(std::string_view text) {
  for (std::string_view on : {"on", "1", "yes", "true"})
    if (sameName(text, on)) return true;
  for (std::string_view off : {"off", "0", "no", "false"})
    if (sameName(text, off)) return false;
  return std::nullopt;
}

// Tries numerals, then roman numerals, then full names, with each array's index being the slot
// value; slug matching lets "iii", "Remote" and "control-iii" work.
std::optional<ControlSlot> slotOf(std::string_view text) {
  static constexpr std::array<std::string_view, 5> kNumbers = {"1", "2", "3", "4", "remote"};
  static constexpr std::array<std::string_view, 5> kRoman = {"I", "II", "III", "IV", "remote"};
  for (auto names : {std::span<const std::string_view>(kNumbers), std::span<const std::string_view>(kRoman),
                     std::span<const std::string_view>(kSlotNames)})
    if (const auto index = indexOfName(text, names)) return static_cast<ControlSlot>(*index);
  return std::nullopt;
}

// "none" returns kNotAssignedItem without a search; "pitch" is swapped before the search, so it
// only finds an item in a slot whose list holds "1st Harmonic Pitch".
std::optional<int> slotItemOf(ControlSlot slot, std::string_view text) {
  if (sameName(text, "none")) return kNotAssignedItem;
  if (sameName(text, "pitch")) text = "1st Harmonic Pitch";
  return indexOfName(text, itemsOf(slot));
}

std::string slotItemNames(ControlSlot slot) { return joined(itemsOf(slot)); }

std::string_view slotName(ControlSlot slot) { return kSlotNames[static_cast<std::size_t>(slot)]; }

// An item outside the slot's list falls back to the kNotAssignedItem entry, so kNotAssignedItem
// must be a valid index in every slot's list.
std::string_view slotItemName(ControlSlot slot, int item) {
  const auto items = itemsOf(slot);
  if (item < 0 || static_cast<std::size_t>(item) >= items.size()) return items[kNotAssignedItem];
  return items[static_cast<std::size_t>(item)];
}

// Numbers are handled first and never fall through to names, so "+2" or "9" gives none. After that
// come the full item name and then the part before " (", so "drop d" finds "Drop D (DADGBE)". A
// name with no bracket gives npos from find, and substr then keeps the whole name.
std::optional<int> tuningOf(std::string_view text) {
  if (sameName(text, "none")) return kNoTuningSelected;
  if (const std::optional<int> number = integerOf(text)) {
    if (text.front() != '+' && *number >= 0 && *number < static_cast<int>(kTuningItems.size())) return number;
    return std::nullopt;
  }
  if (const auto index = indexOfName(text, kTuningItems)) return index;
  for (std::size_t i = 0; i < kTuningItems.size(); ++i) {
    const std::string_view name = kTuningItems[i];
    if (sameName(text, name.substr(0, name.find(" (")))) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Each tuning is shown as the slug of its part before the brackets; the kNoTuningSelected entry is
// then overwritten with "none", the word tuningOf accepts for it.
std::string tuningNames() {
  std::vector<std::string> names;
  for (std::string_view name : kTuningItems) names.push_back(slugOf(name.substr(0, name.find(" ("))));
  names[kNoTuningSelected] = "none";
  return joined(names);
}

// Returns the normalised text, not an index: "2" gives "+2" when that item is in the list.
std::optional<std::string> pitchVariationOf(std::string_view text) {
  if (!integerOf(text)) return std::nullopt;
  const std::string item = signedText(text);
  if (!exactIndex(item, kPitchVariationItems)) return std::nullopt;
  return item;
}

std::optional<bool> changePresetOf(std::string_view text) {
  if (sameName(text, "bypass")) return false;
  if (sameName(text, "change preset") || sameName(text, "preset")) return true;
  return std::nullopt;
}

// Item 0 is matched by name. A channel number n maps straight to item n, so the list must hold
// channel n at index n, and n must be 1 or more and below kMidiChannelItemCount. A plus sign is
// refused, and empty text never reaches front() because integerOf fails first.
std::optional<std::string> midiItemOf(std::string_view text) {
  const auto items = midiChannelItems();
  if (sameName(text, items[0])) return items[0];
  const std::optional<int> channel = integerOf(text);
  if (!channel || text.front() == '+' || *channel < 1 || *channel >= kMidiChannelItemCount) return std::nullopt;
  return items[static_cast<std::size_t>(*channel)];
}

std::optional<int> noteOf(std::string_view text) { return indexOfName(text, kFilterNoteNames); }

namespace {

// Checks in a fixed order and reports only the first fault: empty, a 0x prefix, the first
// character that is no hex digit, then the length. For example, address "12" gives "has 2
// hexadecimal digits, not 4; write it with its leading zeros: 0012". An empty result means the
// field is right.
std::string hexFieldProblem(std::string_view what, std::string_view given, std::size_t digits, std::string_view example) {
  const std::string field = std::string(what) + " \"" + std::string(given) + "\"";
  const std::string count = std::to_string(digits) + " hexadecimal digits";
  if (given.empty()) return std::string(what) + " is empty; write it as " + count + ", for example " + std::string(example);
  if (given.size() > 1 && given[0] == '0' && (given[1] == 'x' || given[1] == 'X'))
    return field + " starts with 0x; write only its " + count + ", for example " + std::string(example);
  for (char c : given) {
    if (hexDigitValue(c) >= 0) continue;
    // Printable ASCII is quoted; spaces are named, and control or non-ASCII bytes are only called
    // "a character", so they are never printed raw.
    const std::string what = c == ' '              ? "a space"
                             : c > ' ' && c < 0x7F ? "\"" + std::string(1, c) + "\""
                                                   : "a character";
    return field + " holds " + what + ", which is no hexadecimal digit (0-9, A-F); write it as " + count +
           ", for example " + std::string(example);
  }
  const std::string has = field + " has " + std::to_string(given.size()) +
                          (given.size() == 1 ? " hexadecimal digit" : " hexadecimal digits") + ", not " +
                          std::to_string(digits);
  if (given.size() < digits)
    return has + "; write it with its leading zeros: " + std::string(digits - given.size(), '0') + std::string(given);
  if (given.size() > digits) return has + "; write exactly " + std::to_string(digits) + ", for example " + std::string(example);
  return {};
}

}  // namespace

// The data field is written lower case only when it follows an address problem. The two are joined
// with "; " only when both are faulty; otherwise the empty one adds nothing.
std::string rawSendProblem(std::string_view address, std::string_view data) {
  const std::string addressProblem = hexFieldProblem("The address", address, 4, "0012");
  const std::string dataProblem = hexFieldProblem(addressProblem.empty() ? "The data" : "the data", data, 8, "00400000");
  if (addressProblem.empty() || dataProblem.empty()) return addressProblem + dataProblem;
  return addressProblem + "; " + dataProblem;
}

}  // namespace marrowen::cli
