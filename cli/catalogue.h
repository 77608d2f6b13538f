#pragma once
// What the program carries for the pedal: the effect list with each effect's algorithm
// image, and the firmware images.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marrowen::cli {

inline constexpr std::string_view kEffectListResource = "octave";

class Catalogue {
 public:
  // The carried effect list.
  static Catalogue carried();
  explicit Catalogue(std::vector<std::string> effects) : effects_(std::move(effects)) {}

  const std::vector<std::string>& effects() const { return effects_; }
  // The effect a state reply's effect number names (1 is the list's first entry); none
  // when the list has no such entry.
  std::optional<std::string> effectOfNumber(std::optional<int> number) const;
  // The algorithm image of an effect as hex text (the first line of its resource); none
  // when it is not carried.
  static std::optional<std::string> imageOf(std::string_view effect);
  // The names `flash` takes, and the carried image and firmware number of one of them.
  static const std::vector<std::string>& firmwareNames();
  struct Firmware {
    std::string name;
    std::vector<std::uint8_t> image;
    std::uint8_t number = 0;
  };
  static std::optional<Firmware> firmware(std::string_view given);

 private:
  std::vector<std::string> effects_;
};

}  // namespace marrowen::cli
