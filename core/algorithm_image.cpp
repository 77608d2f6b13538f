/*
 * Turns an algorithm image's hex text into bytes, or leaves bytes empty and puts a refusal naming
 * the resource in problem.
 */
#include "core/algorithm_image.h"

#include "core/hex_text.h"

namespace marrowen {

AlgorithmImage parseAlgorithmImage(std::string_view resourceName, std::string_view text, std::size_t capacity) {
  AlgorithmImage image;
  const std::string name(resourceName);
  const std::optional<std::vector<std::uint8_t>> bytes = hexTextToBytes(text);
  if (!bytes || bytes->empty()) {
    image.problem = "The algorithm image of \"" + name + "\" is not hexadecimal text; nothing was sent.";
  } else if (bytes->size() > capacity) {
    image.problem = "The algorithm image of \"" + name + "\" has " + std::to_string(bytes->size()) +
                    " bytes, more than the " + std::to_string(capacity) + " that can be sent at once; nothing was sent.";
  } else {
    image.bytes = *bytes;
  }
  return image;
}

}  // namespace marrowen
