#pragma once
// Texts from the link and the pedal (messages, device names, serial numbers, answers)
// are 8-bit text; this is how the windows take them.
#include <QString>
#include <string_view>

inline QString linkText(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
