/*
 * Holds the fifteen parameters in a standard array and an assignable array behind one
 * ParameterIndex-based interface, and fills their addresses from an algorithm image header. It
 * also converts between dial angles, travel positions, 10-bit levels and wire values. A dial edit
 * goes angle, normalized, snapped, position, level, then shifted wire value. levelToAngle goes
 * back from a stored value to an angle through six piecewise segments computed by mapRange.
 */
#include "core/parameter_model.h"

#include <algorithm>
#include <limits>

#include "core/hex_text.h"

namespace marrowen {

namespace {

int Slot(ParameterIndex index) { return static_cast<int>(index); }

}  // namespace

// Names come from kParameterBlockOrder in order, so each array slot lines up with its
// ParameterIndex. Standard parameters start at address 0; assignable ones start unassigned at
// kNoParameterAddress.
ParameterSet::ParameterSet()
    : standard{StandardParameter(std::string(kParameterBlockOrder[0]), 0, 1),
               StandardParameter(std::string(kParameterBlockOrder[1]), 0, 1),
               StandardParameter(std::string(kParameterBlockOrder[2]), 0, 1),
               StandardParameter(std::string(kParameterBlockOrder[3]), 0, 1),
               StandardParameter(std::string(kParameterBlockOrder[4]), 0, 1),
               StandardParameter(std::string(kParameterBlockOrder[5]), 0, 1),
               StandardParameter(std::string(kParameterBlockOrder[6]), 0, 1),
               StandardParameter(std::string(kParameterBlockOrder[7]), 0, 1),
               StandardParameter(std::string(kParameterBlockOrder[8]), 0, 1),
               StandardParameter(std::string(kParameterBlockOrder[9]), 0, 1)},
      assignable{AssignableParameter(std::string(kParameterBlockOrder[10]), kNoParameterAddress, false),
                 AssignableParameter(std::string(kParameterBlockOrder[11]), kNoParameterAddress, false),
                 AssignableParameter(std::string(kParameterBlockOrder[12]), kNoParameterAddress, false),
                 AssignableParameter(std::string(kParameterBlockOrder[13]), kNoParameterAddress, false),
                 AssignableParameter(std::string(kParameterBlockOrder[14]), kNoParameterAddress, false)} {}

AssignableParameter& ParameterSet::assignableOf(ParameterIndex index) {
  // Assignable slots are the block index minus 10. A standard index goes negative here, becomes a
  // huge size_t, and at() throws std::out_of_range.
  return assignable.at(static_cast<std::size_t>(Slot(index) - kStandardParameterCount));
}

const AssignableParameter& ParameterSet::assignableOf(ParameterIndex index) const {
  return assignable.at(static_cast<std::size_t>(Slot(index) - kStandardParameterCount));
}

// Each accessor below routes by isAssignable, so callers never need to know which array holds a
// parameter.
const std::string& ParameterSet::name(ParameterIndex index) const {
  return isAssignable(index) ? assignableOf(index).parameterName
                             : standard.at(static_cast<std::size_t>(Slot(index))).parameterName;
}

std::uint16_t ParameterSet::address(ParameterIndex index) const {
  return isAssignable(index) ? assignableOf(index).address : standard.at(static_cast<std::size_t>(Slot(index))).address;
}

void ParameterSet::setAddress(ParameterIndex index, std::uint16_t address) {
  if (isAssignable(index))
    assignableOf(index).address = address;
  else
    standard.at(static_cast<std::size_t>(Slot(index))).address = address;
}

std::uint32_t ParameterSet::value(ParameterIndex index) const {
  return isAssignable(index) ? assignableOf(index).value : standard.at(static_cast<std::size_t>(Slot(index))).value;
}

void ParameterSet::setValue(ParameterIndex index, std::uint32_t value) {
  if (isAssignable(index))
    assignableOf(index).value = value;
  else
    standard.at(static_cast<std::size_t>(Slot(index))).value = value;
}

std::array<std::uint32_t, kParameterCount> ParameterSet::values() const {
  std::array<std::uint32_t, kParameterCount> values{};
  // Reads in block order 0..14, the same order setValues writes back.
  for (int i = 0; i < kParameterCount; ++i) values[static_cast<std::size_t>(i)] = value(static_cast<ParameterIndex>(i));
  return values;
}

void ParameterSet::setValues(const std::array<std::uint32_t, kParameterCount>& values) {
  for (int i = 0; i < kParameterCount; ++i) setValue(static_cast<ParameterIndex>(i), values[static_cast<std::size_t>(i)]);
}

bool assignParameterAddresses(ParameterSet& parameters, std::string_view imageText) {
  if (imageText.size() < kImageHeaderLength) return false;
  // The whole header must be hex before any address changes, so a damaged image cannot
  // leave the panel with half old, half new addresses.
  auto header = hexTextToBytes(imageText.substr(0, kImageHeaderLength));
  if (!header) return false;
  // Range has word 0 and keeps its address. Words 10 to 12 are read by no parameter. The 74 digits
  // give 37 bytes, so word 17 ends at byte 36.
  for (int i = 0; i < kParameterCount; ++i) {
    int word = kHeaderWordOfParameter[static_cast<std::size_t>(i)];
    if (word == 0) continue;
    // Word k lies at bytes 3 + 2(k - 1) and 4 + 2(k - 1), high byte first.
    std::size_t at = 3 + 2 * static_cast<std::size_t>(word - 1);
    // Example: word 1 takes bytes 3 and 4; 0x12 and 0x34 give address 0x1234.
    auto address = static_cast<std::uint16_t>(((*header)[at] << 8) | (*header)[at + 1]);
    parameters.setAddress(static_cast<ParameterIndex>(i), address);
  }
  return true;
}

std::optional<int> pitchItemOfValue(std::uint32_t value) {
  // Linear search over the 25 entries; the first equal entry wins.
  auto found = std::find(kHarmonicPitchTable.begin(), kHarmonicPitchTable.end(), value);
  if (found == kHarmonicPitchTable.end()) return std::nullopt;
  return static_cast<int>(found - kHarmonicPitchTable.begin());
}

int normalizeDialAngle(int angle) {
  // The % keeps the sign of angle, so -400 becomes -40 and 540 becomes 180. The two adjustments
  // then bring -180 to 180 and 190 to -170.
  angle %= 360;
  if (angle <= -180) angle += 360;
  if (angle > 180) angle -= 360;
  return angle;
}

int snapDialAngle(int angle) {
  // The dead zone bounds are exclusive. -90 and below (down to -134) go to rest, so -100 becomes
  // -135, while -60 becomes -45.
  if (angle > kDialRestAngle && angle < kDialEndAngle) return angle <= -90 ? kDialRestAngle : kDialEndAngle;
  return angle;
}

int angleToPosition(int angle) {
  angle = snapDialAngle(normalizeDialAngle(angle));
  // From rest, the dial turns toward -179, so -135 is position 0 and -179 is position 44. The rest
  // of the travel counts down from 224: 180 is 44, 90 is 134, 0 is 224, and -45 is 269.
  if (angle <= kDialRestAngle) return kDialRestAngle - angle;  // -179..-135
  return 224 - angle;                                           // 0..180 and -45..-1
}

int positionToAngle(int position) {
  // -179 and 180 both stand for position 44, so the angles from 179 on are one further.
  position = std::clamp(position, 0, kDialTravel);
  // Example: position 45 is angle 179 and position 269 is angle -45.
  return position <= 44 ? kDialRestAngle - position : 224 - position;
}

int positionToLevel(int position) {
  position = std::clamp(position, 0, kDialTravel);
  // position * 4 * 1023 / 1076, rounded to nearest; no whole position falls halfway.
  return (position * 4 * kMaxLevel + 538) / 1076;
}

std::uint32_t dialAngleToValue(int angle) {
  // Example: angle 0 is position 224, which is level 852, so it sends 852 << 13.
  return static_cast<std::uint32_t>(positionToLevel(angleToPosition(angle))) << kLevelShift;
}

int levelToAngle(std::uint32_t value, std::uint32_t fullScale) {
  std::uint64_t n;
  // Stepped scales spread over 8192 in whole factors: Low Pass 24 has factor 341, so 24 * 341 >> 3
  // = 1023. High Pass 16 reaches 1024 and is clamped to 1023. A zero full scale always shows the
  // rest angle.
  if (fullScale == kLevelFullScale) {
    n = value >> kLevelShift;
  } else {
    // 64-bit, so a large step count clamps to the top instead of wrapping around.
    std::uint64_t factor = fullScale == 0 ? 0 : 8192u / fullScale;
    n = (factor * value) >> 3;
  }
  auto level = static_cast<std::int32_t>(std::min<std::uint64_t>(n, kMaxLevel));
  // Six segments of about 170 levels, each following the dial's travel. Level 0 is -135 (rest),
  // 169 is -179, 170 jumps to 180, and 1023 is -45.
  if (level <= 169) return mapRange(level, 0, 169, -135, -179);
  if (level <= 339) return mapRange(level, 170, 339, 180, 135);
  if (level <= 511) return mapRange(level, 340, 511, 136, 90);
  if (level <= 680) return mapRange(level, 512, 680, 89, 45);
  if (level <= 850) return mapRange(level, 681, 850, 44, 0);
  return mapRange(level, 851, 1023, -1, -45);
}

std::int32_t mapRange(std::int32_t x, std::int32_t inLow, std::int32_t inHigh, std::int32_t outLow,
                      std::int32_t outHigh) {
  // An empty input range would divide by zero.
  if (inHigh == inLow) return outLow;
  // Each difference needs 33 bits, so their product does not fit a signed 64-bit value:
  // multiply and divide the magnitudes unsigned (both below 2^32, the product below 2^64)
  // and put the sign back, which truncates toward zero as the signed division would.
  const std::int64_t a = std::int64_t{x} - inLow;
  const std::int64_t b = std::int64_t{outHigh} - outLow;
  const std::int64_t c = std::int64_t{inHigh} - inLow;
  const auto magnitude = [](std::int64_t v) { return static_cast<std::uint64_t>(v < 0 ? -v : v); };
  const std::uint64_t q = magnitude(a) * magnitude(b) / magnitude(c);
  // The result is negative when an odd number of the three differences is negative. Example:
  // mapRange(10, 0, 169, -135, -179) gives 10 * 44 / 169 = 2, negated, so -2 + -135 = -137.
  const bool negative = ((a < 0) != (b < 0)) != (c < 0);
  // A result beyond 32 bits is pinned to the nearest end of the range.
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  constexpr std::uint64_t kBeyond = std::uint64_t{1} << 33;  // past any in-range result
  if (q >= kBeyond) return static_cast<std::int32_t>(negative ? kLow : kHigh);
  const std::int64_t scaled = negative ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
  // Adding outLow can still leave the 32-bit range, so the sum is clamped too.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled + outLow, kLow, kHigh));
}

}  // namespace marrowen
