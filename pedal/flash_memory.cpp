/*
 * Keeps the emulated flash as a byte array that starts erased. Each program or erase returns its
 * time in microseconds from FlashTiming. Programming is refused unless every target byte is still
 * erased. Reads and programs outside kBase to kBase + kSize are refused.
 */
#include "pedal/flash_memory.h"

#include <algorithm>

namespace marrowen::pedal {

FlashMemory::FlashMemory(FlashTiming timing) : timing_(timing), bytes_(kSize, kErased) {}

bool FlashMemory::contains(std::uint32_t address, std::size_t count) {
  // Checking count first keeps kSize - count from wrapping, and address - kBase is taken only once
  // address is at or above kBase. A count of 0 at kBase + kSize is accepted.
  return address >= kBase && count <= kSize && address - kBase <= kSize - count;
}

bool FlashMemory::erased(std::uint32_t address, std::size_t count) const {
  if (!contains(address, count)) return false;
  const auto first = bytes_.begin() + (address - kBase);
  return std::all_of(first, first + static_cast<std::ptrdiff_t>(count),
                     [](std::uint8_t b) { return b == kErased; });
}

std::optional<std::int64_t> FlashMemory::program(std::uint32_t address,
                                                 std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || !erased(address, bytes.size())) return std::nullopt;
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + (address - kBase));
  const std::uint32_t firstWord = address / 4;
  // Charges each 4-byte word touched: 6 bytes starting 3 past a word boundary span words w to w +
  // 2, so 3 words.
  const std::uint32_t lastWord = (address + static_cast<std::uint32_t>(bytes.size()) - 1) / 4;
  return static_cast<std::int64_t>(lastWord - firstWord + 1) * timing_.programUsPerWord;
}

std::optional<std::int64_t> FlashMemory::erasePages(std::span<const std::uint16_t> pages) {
  // Every page is checked before any is erased, so one bad page leaves the flash unchanged; a page
  // listed twice is charged twice.
  for (std::uint16_t page : pages)
    if (page >= kPageCount) return std::nullopt;
  for (std::uint16_t page : pages)
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(page * kPageSize), kPageSize, kErased);
  return static_cast<std::int64_t>(pages.size()) * timing_.pageEraseUs;
}

std::int64_t FlashMemory::eraseAll() {
  std::fill(bytes_.begin(), bytes_.end(), kErased);
  // The time is the page count times the page-erase time, capped at massEraseCapUs.
  return std::min<std::int64_t>(static_cast<std::int64_t>(kPageCount) * timing_.pageEraseUs,
                                timing_.massEraseCapUs);
}

std::optional<std::vector<std::uint8_t>> FlashMemory::read(std::uint32_t address,
                                                           std::size_t count) const {
  if (!contains(address, count)) return std::nullopt;
  const auto first = bytes_.begin() + (address - kBase);
  return std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(count));
}

}  // namespace marrowen::pedal
