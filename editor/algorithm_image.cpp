/*
 * Turns an algorithm image's hex text into the bytes the upload sends, or into a message naming
 * the resource when the text is not hex, is empty or exceeds the capacity.
 */
#include "editor/algorithm_image.h"

#include "core/hex_text.h"

AlgorithmImage parseAlgorithmImage(const QString& resourceName, const QString& text, std::size_t capacity) {
  AlgorithmImage image;
  const std::optional<std::vector<std::uint8_t>> bytes = marrowen::hexTextToBytes(text.toStdString());
  // Text that yields no bytes at all gets the same message as text that is not hex.
  if (!bytes || bytes->empty()) {
    image.problem =
        QStringLiteral("The algorithm image of \"%1\" is not hexadecimal text; nothing was sent.").arg(resourceName);
  } else if (bytes->size() > capacity) {
    image.problem = QStringLiteral(
                        "The algorithm image of \"%1\" has %2 bytes, more than the %3 that can be sent at once; "
                        "nothing was sent.")
                        .arg(resourceName)
                        .arg(bytes->size())
                        .arg(capacity);
  } else {
    image.bytes = *bytes;
  }
  return image;
}
