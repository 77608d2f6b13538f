#pragma once
// An algorithm image as the upload sends it: the bytes of its hex text, checked first.
#include <QString>
#include <cstdint>
#include <vector>

struct AlgorithmImage {
  std::vector<std::uint8_t> bytes;
  // Why the image cannot be sent (bytes are empty then); empty when it can.
  QString problem;
};

// Two digits per byte (either case; an odd last digit is ignored). Text that is not pure
// hex, empty or longer than `capacity` bytes is refused with a message for the user.
AlgorithmImage parseAlgorithmImage(const QString& resourceName, const QString& text, std::size_t capacity);
