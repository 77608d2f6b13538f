#pragma once
// The fifteen effect parameters, their addresses and value encodings, and the
// conversions between panel controls (dial angle, pitch item) and wire values.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace marrowen {

inline constexpr int kStandardParameterCount = 10;
inline constexpr int kAssignableParameterCount = 5;
inline constexpr int kParameterCount = kStandardParameterCount + kAssignableParameterCount;
// Controls I to IV and the remote footswitch.
inline constexpr int kControlCount = 5;

// Address of an assignable parameter before the algorithm image gave it one.
inline constexpr std::uint16_t kNoParameterAddress = 0xFFFF;

// A parameter that one of the pedal's controls can take over.
class AssignableParameter {
 public:
  AssignableParameter(std::string name, std::uint16_t addr, bool assigned)
      : address(addr), isAssigned(assigned), parameterName(std::move(name)) {}

  std::uint16_t address;
  bool isAssigned;
  std::string parameterName;
  bool controlType = false;
  std::uint32_t value = 0;
};

// A parameter that the pedal's controls cannot take over.
class StandardParameter {
 public:
  StandardParameter(std::string name, std::uint16_t addr, std::uint8_t addresses)
      : numOfAddresses(addresses), parameterName(std::move(name)), address(addr) {}

  bool isAssigned = false;
  std::uint8_t numOfAddresses;
  std::string parameterName;
  std::uint8_t parameterType = 0;
  bool controlType = false;
  std::uint32_t value = 0;
  std::uint16_t address;
};

// Position of each parameter's value in the state reply and in preset files.
enum class ParameterIndex : int {
  Dry = 0,
  SubMix,
  Minus1Oct,
  Minus2Oct,
  Wave,
  LowPass,
  HighPass,
  FirstHarmonic,
  Split,
  Range,
  InputLevel,
  HarmonicPitch,
  WaveClip,
  DominantNoteCut,
  HighNotesCut,
};

inline constexpr std::array<std::string_view, kParameterCount> kParameterBlockOrder = {
    "Dry",         "Sub Mix",     "-1 Oct",           "-2 Oct",    "Wave",
    "Low Pass",    "High Pass",   "1st Harmonic",     "Split",     "Range",
    "Input Level", "1st Harmonic Pitch", "Wave Clip", "Dominant Note Cut", "High Notes Cut"};

// The fifteen parameter objects: standard ones at block indexes 0..9, assignable ones
// at 10..14 (also the order of the store-settings message).
class ParameterSet {
 public:
  ParameterSet();

  std::array<StandardParameter, kStandardParameterCount> standard;
  std::array<AssignableParameter, kAssignableParameterCount> assignable;

  static bool isAssignable(ParameterIndex index) { return static_cast<int>(index) >= kStandardParameterCount; }
  AssignableParameter& assignableOf(ParameterIndex index);
  const AssignableParameter& assignableOf(ParameterIndex index) const;

  const std::string& name(ParameterIndex index) const;
  std::uint16_t address(ParameterIndex index) const;
  void setAddress(ParameterIndex index, std::uint16_t address);
  std::uint32_t value(ParameterIndex index) const;
  void setValue(ParameterIndex index, std::uint32_t value);

  // All fifteen values in block order.
  std::array<std::uint32_t, kParameterCount> values() const;
  void setValues(const std::array<std::uint32_t, kParameterCount>& values);
};

// The algorithm image header: 6 digits of image length, then 17 words of 4 digits.
inline constexpr std::size_t kImageHeaderLength = 74;
// Header word (1..17) of each parameter in block order; 0 = none ("Range").
inline constexpr std::array<int, kParameterCount> kHeaderWordOfParameter = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0,
                                                                          13, 14, 15, 16, 17};

// Takes the fourteen addresses from the header at the start of an algorithm image text.
// A text shorter than the header, or with a non-hexadecimal character in it, changes no
// address and returns false.
bool assignParameterAddresses(ParameterSet& parameters, std::string_view imageText);

// Pitch steps "-12".."+12" of the "1st Harmonic Pitch" combo box, and their wire values.
inline constexpr int kPitchStepCount = 25;
inline constexpr std::array<std::string_view, kPitchStepCount> kHarmonicPitchItems = {
    "-12", "-11", "-10", "-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "0",
    "+1",  "+2",  "+3",  "+4", "+5", "+6", "+7", "+8", "+9", "+10", "+11", "+12"};
inline constexpr std::array<std::uint32_t, kPitchStepCount> kHarmonicPitchTable = {
    0x00200000, 0x0022AAA8, 0x00255558, 0x00280000, 0x002AAAA8, 0x002D5558, 0x00300000,
    0x0032AAA8, 0x00355558, 0x00380000, 0x003AAAA8, 0x003D5558, 0x00400000, 0x00455558,
    0x004AAAA8, 0x00500000, 0x00555558, 0x005AAAA8, 0x00600000, 0x00655558, 0x006AAAA8,
    0x00700000, 0x00755558, 0x007AAAA8, 0x00800000};

// Item index whose table entry equals value; none when the value is not in the table.
std::optional<int> pitchItemOfValue(std::uint32_t value);

// Dial travel: -135 (rest) through -179, 180, 90, 0 to -45; (-135, -45) is the dead zone.
inline constexpr int kDialRestAngle = -135;
inline constexpr int kDialEndAngle = -45;
inline constexpr int kDialTravel = 269;
inline constexpr int kMaxLevel = 1023;
inline constexpr int kLevelShift = 13;

// Full scales for LevelToAngle.
inline constexpr std::uint32_t kLevelFullScale = 0x00800000;
inline constexpr std::uint32_t kLowPassFullScale = 24;
inline constexpr std::uint32_t kHighPassFullScale = 16;
inline constexpr std::uint32_t kRangeFullScale = 22;

// Wire values of the two switches.
inline constexpr std::uint32_t kWaveOnValue = 0x00400000;
inline constexpr std::uint32_t kWaveOffValue = 0x00600000;

// The same direction in whole degrees within (-180, 180].
int normalizeDialAngle(int angle);
// Moves an angle out of the dead zone: to -135 up to -90, to -45 above.
int snapDialAngle(int angle);
// Degrees of travel from the rest angle, 0..269. -180 is the same direction as 180;
// angles outside (-180, 180] are brought into it, and dead-zone angles are snapped first.
int angleToPosition(int angle);
// Angle of a travel position (positions clamped to 0..269).
int positionToAngle(int position);
// 10-bit level of a travel position, rounded to nearest (positions clamped to 0..269).
int positionToLevel(int position);
// Wire value that a dial at this angle sends: the level of the snapped angle << 13.
std::uint32_t dialAngleToValue(int angle);
// Dial angle that shows a stored wire value for the given full scale.
int levelToAngle(std::uint32_t value, std::uint32_t fullScale);
// (x - inLow) * (outHigh - outLow) / (inHigh - inLow) + outLow, truncating toward
// zero; outLow when the input range is empty.
std::int32_t mapRange(std::int32_t x, std::int32_t inLow, std::int32_t inHigh, std::int32_t outLow,
                      std::int32_t outHigh);

}  // namespace marrowen
