#pragma once
// The pedal's 128 KiB of on-chip flash at 0x08000000, in 1 KiB pages. It starts erased
// (0xFF); a byte can only be programmed while it is erased. Operations report how long
// the chip would be busy, so the bootloader can answer when a real one would.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace marrowen::pedal {

struct FlashTiming {
  std::int64_t pageEraseUs = 22000;        // 20 to 40 ms per page
  std::int64_t massEraseCapUs = 3000000;   // a whole-chip erase never takes longer
  std::int64_t programUsPerWord = 60;      // per started 4-byte word
};

class FlashMemory {
 public:
  static constexpr std::uint32_t kBase = 0x08000000;
  static constexpr std::size_t kSize = 128 * 1024;
  static constexpr std::size_t kPageSize = 1024;
  static constexpr std::size_t kPageCount = kSize / kPageSize;
  static constexpr std::uint8_t kErased = 0xFF;

  explicit FlashMemory(FlashTiming timing = {});

  // True when [address, address + count) lies inside the flash.
  static bool contains(std::uint32_t address, std::size_t count = 1);

  // Programs bytes; nothing is written (nullopt) when the range leaves the flash or any
  // target byte is not erased. Otherwise the busy time in microseconds.
  std::optional<std::int64_t> program(std::uint32_t address, std::span<const std::uint8_t> bytes);
  // Erases the listed pages; nothing is erased (nullopt) when a page number is out of range.
  std::optional<std::int64_t> erasePages(std::span<const std::uint16_t> pages);
  std::int64_t eraseAll();

  // Bytes inside the flash; nullopt when the range leaves it.
  std::optional<std::vector<std::uint8_t>> read(std::uint32_t address, std::size_t count) const;
  std::uint8_t at(std::uint32_t address) const { return bytes_.at(address - kBase); }
  bool erased(std::uint32_t address, std::size_t count) const;
  const FlashTiming& timing() const { return timing_; }

 private:
  FlashTiming timing_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace marrowen::pedal
