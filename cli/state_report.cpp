/*
 * Renders a Readout as a text table or as JSON. Both walk the same parts in the same order:
 * versions, footswitch, control assignments, tuning and every parameter. They share shownValue,
 * slotText and tuningText. A value with no readable form shows an empty column in the table and
 * null in JSON. An unknown assignment or tuning reads "unknown" in the table and null in JSON.
 */
#include "cli/state_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/argument_names.h"
#include "core/hex_text.h"
#include "core/panel_rules.h"

namespace marrowen::cli {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
// A string_view need not end in a terminator, so its size is passed explicitly.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A value that is neither `on` nor `off` gives the empty text that means no shown form.
std::string onOff(std::uint32_t value, std::uint32_t on, std::uint32_t off) {
  if (value == on) return "on";
  if (value == off) return "off";
  return {};
}

std::string pressName(bool changePreset) { return changePreset ? "Change Preset" : "Bypass"; }

// `slot` indexes the decoded assignment items; an item that was not decoded gives none.
std::optional<std::string> slotText(const Readout& r, int slot) {
  const std::optional<int> item = r.state.assignments.items[static_cast<std::size_t>(slot)];
  if (!item) return std::nullopt;
  return std::string(slotItemName(static_cast<ControlSlot>(slot), *item));
}

// The decoded tuning item indexes kTuningItems; no item gives none.
std::optional<std::string> tuningText(const Readout& r) {
  if (!r.state.tuning.item) return std::nullopt;
  return std::string(kTuningItems[static_cast<std::size_t>(*r.state.tuning.item)]);
}

}  // namespace

// Gives the readable form of one raw parameter value, or an empty text when the value fits none.
std::string shownValue(ParameterIndex parameter, std::uint32_t value) {
  switch (parameter) {
    case ParameterIndex::Wave: return onOff(value, kWaveOnValue, kWaveOffValue);
    // These three parameters show 1 as on and 0 as off.
    case ParameterIndex::Split:
    case ParameterIndex::DominantNoteCut:
    case ParameterIndex::HighNotesCut: return onOff(value, 1, 0);
    case ParameterIndex::LowPass:
    case ParameterIndex::HighPass:
    case ParameterIndex::Range: return std::to_string(value);
    case ParameterIndex::HarmonicPitch: {
      // A pitch value that maps to no item shows nothing.
      const std::optional<int> item = pitchItemOfValue(value);
      return item ? std::string(kHarmonicPitchItems[static_cast<std::size_t>(*item)]) : std::string();
    }
    default:
      // A level is sent as level << 13; other values have no level.
      if (value % (1u << kLevelShift) != 0 || (value >> kLevelShift) > static_cast<std::uint32_t>(kMaxLevel)) return {};
      return std::to_string(value >> kLevelShift);
  }
}

std::string stateTable(const Readout& r) {
  const DeviceState& s = r.state;
  std::string text = s.versions.firmwareLine + "\n";
  for (const std::string& line : s.versions.log) text += line + "\n";
  // Inserted before the final newline, so the effect name ends the last version line, for example
  // "… (Name)".
  if (r.effect) text.insert(text.size() - 1, " (" + *r.effect + ")");
  text += s.compatibilityLog + "\n";
  if (s.footswitch.choice)
    text += "Footswitch: short press " + pressName(s.footswitch.choice->shortPressChangePreset) +
            ", long press " + pressName(!s.footswitch.choice->longPressBypass) + "\n";
  else
    text += "Footswitch: unknown code " + std::to_string(s.footswitch.mode) + "\n";
  for (int slot = 0; slot < kControlCount; ++slot)
    text += std::string(slotName(static_cast<ControlSlot>(slot))) + ": " +
            slotText(r, slot).value_or("unknown") + "\n";
  // An unknown tuning shows its raw index.
  text += "Tuning: " + tuningText(r).value_or("unknown index " + std::to_string(s.tuning.index)) + "\n";
  text += "Parameters:\n";
  for (int i = 0; i < kParameterCount; ++i) {
    const auto parameter = static_cast<ParameterIndex>(i);
    std::string line = "  " + std::string(kParameterBlockOrder[static_cast<std::size_t>(i)]);
    // The indent and name fill 22 columns.
    line.resize(22, ' ');
    std::string shown = shownValue(parameter, s.parameters.values[static_cast<std::size_t>(i)]);
    // The shown text takes at least 8 columns and always keeps one trailing space, so "12" becomes
    // "12" plus six spaces.
    shown.resize(std::max<std::size_t>(shown.size() + 1, 8), ' ');
    // The raw value follows as 8 hex digits.
    text += line + shown + hexField(s.parameters.values[static_cast<std::size_t>(i)], 8) + "\n";
  }
  return text;
}

std::string stateJson(const Readout& r) {
  const DeviceState& s = r.state;
  QJsonObject root;
  // Turns an optional number into a JSON number, or null when absent.
  auto number = [](std::optional<int> v) { return v ? QJsonValue(*v) : QJsonValue(); };
  root[QStringLiteral("firmwareVersion")] = qs(s.versions.firmwareVersionText);
  root[QStringLiteral("firmwareVersionNumber")] = number(s.versions.firmwareVersion);
  root[QStringLiteral("algorithmVersion")] = qs(s.versions.algorithmVersionText);
  root[QStringLiteral("effectNumber")] = qs(s.versions.effectNumberText);
  root[QStringLiteral("effect")] = r.effect ? QJsonValue(qs(*r.effect)) : QJsonValue();
  root[QStringLiteral("compatible")] = s.compatible;
  // Only whether an upgrade message exists; its text is not included.
  root[QStringLiteral("firmwareUpgradeAdvised")] = s.versions.upgradeMessage.has_value();

  QJsonObject footswitch;
  footswitch[QStringLiteral("code")] = s.footswitch.mode;
  footswitch[QStringLiteral("shortPress")] =
      s.footswitch.choice ? QJsonValue(qs(pressName(s.footswitch.choice->shortPressChangePreset))) : QJsonValue();
  footswitch[QStringLiteral("longPress")] =
      s.footswitch.choice ? QJsonValue(qs(pressName(!s.footswitch.choice->longPressBypass))) : QJsonValue();
  root[QStringLiteral("footswitch")] = footswitch;

  QJsonObject assignments;
  for (int slot = 0; slot < kControlCount; ++slot) {
    const auto text = slotText(r, slot);
    assignments[qs(slotName(static_cast<ControlSlot>(slot)))] = text ? QJsonValue(qs(*text)) : QJsonValue();
  }
  root[QStringLiteral("assignments")] = assignments;

  QJsonObject tuning;
  tuning[QStringLiteral("index")] = s.tuning.index;
  const auto name = tuningText(r);
  tuning[QStringLiteral("name")] = name ? QJsonValue(qs(*name)) : QJsonValue();
  root[QStringLiteral("tuning")] = tuning;

  QJsonArray parameters;
  for (int i = 0; i < kParameterCount; ++i) {
    const std::uint32_t value = s.parameters.values[static_cast<std::size_t>(i)];
    QJsonObject p;
    p[QStringLiteral("name")] = qs(kParameterBlockOrder[static_cast<std::size_t>(i)]);
    // Widened to qint64 so a full 32-bit unsigned value stays positive.
    p[QStringLiteral("value")] = static_cast<qint64>(value);
    p[QStringLiteral("hex")] = qs(hexField(value, 8));
    const std::string shown = shownValue(static_cast<ParameterIndex>(i), value);
    p[QStringLiteral("shown")] = shown.empty() ? QJsonValue() : QJsonValue(qs(shown));
    // Taken from the settings' assignments, not from the decoded state.
    p[QStringLiteral("assigned")] = r.settings.isAssigned(static_cast<ParameterIndex>(i));
    parameters.append(p);
  }
  root[QStringLiteral("parameters")] = parameters;
  return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace marrowen::cli
