#pragma once
// The two bytes 0D 00 that announce an algorithm image or tuning data. No purge before and
// no reply read after; the caller waits 400 ms before sending what follows.
#include <cstdint>

#include "link/pedal_link.h"

namespace marrowen {

// Milliseconds the pedal needs after the preamble before the data may follow.
inline constexpr int kUploadPreamblePauseMs = 400;

std::uint32_t sendUploadPreamble(PedalLink& link);

}  // namespace marrowen
