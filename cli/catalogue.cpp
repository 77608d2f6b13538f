/*
 * Reads the effect list, algorithm images and firmware images from the program's carried resources
 * and hands them out as text or bytes. Each lookup returns none when its resource cannot be read.
 */
#include "cli/catalogue.h"

#include "cli/argument_names.h"
#include "core/algorithm_catalogue.h"
#include "resources/carried_resources.h"

namespace marrowen::cli {

namespace {
// The name is passed with its explicit length, so a string_view that is not null-terminated is
// read correctly.
std::optional<std::string> resourceText(std::string_view name) {
  const std::optional<QByteArray> bytes =
      readCarriedResource(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  if (!bytes) return std::nullopt;
  return bytes->toStdString();
}
}  // namespace

// An unreadable list gives an empty catalogue, in which effectOfNumber always returns none.
Catalogue Catalogue::carried() {
  const std::optional<std::string> list = resourceText(kEffectListResource);
  return Catalogue(list ? splitLines(*list) : std::vector<std::string>{});
}

// Numbers are one-based: 1 gives effects_[0], while zero, negative numbers and any number above
// the list's size give none.
std::optional<std::string> Catalogue::effectOfNumber(std::optional<int> number) const {
  if (!number || *number < 1 || static_cast<std::size_t>(*number) > effects_.size()) return std::nullopt;
  return effects_[static_cast<std::size_t>(*number - 1)];
}

// Only the first line counts, and a resource with no lines gives none.
std::optional<std::string> Catalogue::imageOf(std::string_view effect) {
  const std::optional<std::string> text = resourceText(algorithmResourceName(effect));
  if (!text) return std::nullopt;
  const std::vector<std::string> lines = splitLines(*text);
  if (lines.empty()) return std::nullopt;
  return lines.front();
}

const std::vector<std::string>& Catalogue::firmwareNames() {
  static const std::vector<std::string> kNames = {"Firmware_5", "Firmware_6"};
  return kNames;
}

// Full names match by slug; failing that, text equal to a name's last character is taken, so "5"
// gives Firmware_5. The firmware number is that last digit's value, which holds only while every
// name ends in a single digit.
std::optional<Catalogue::Firmware> Catalogue::firmware(std::string_view given) {
  std::optional<int> index = indexOfName(given, firmwareNames());
  if (!index) {
    // "5" and "6" name them too.
    for (std::size_t i = 0; i < firmwareNames().size(); ++i)
      if (given == std::string_view(firmwareNames()[i]).substr(firmwareNames()[i].size() - 1)) index = int(i);
  }
  if (!index) return std::nullopt;
  const std::string& name = firmwareNames()[static_cast<std::size_t>(*index)];
  const std::optional<QByteArray> bytes = readCarriedResource(QString::fromStdString(name));
  if (!bytes) return std::nullopt;
  return Firmware{name, std::vector<std::uint8_t>(bytes->begin(), bytes->end()),
                  static_cast<std::uint8_t>(name.back() - '0')};
}

}  // namespace marrowen::cli
