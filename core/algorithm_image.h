#pragma once
// An algorithm image as the upload sends it: the bytes of its hex text, checked first.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marrowen {

struct AlgorithmImage {
  std::vector<std::uint8_t> bytes;
  // Why the image cannot be sent (bytes are empty then); empty when it can.
  std::string problem;
};

// Two digits per byte (either case; an odd last digit is ignored). Text that is not pure
// hex, empty or longer than `capacity` bytes is refused with a message for the user.
AlgorithmImage parseAlgorithmImage(std::string_view resourceName, std::string_view text, std::size_t capacity);

}  // namespace marrowen
