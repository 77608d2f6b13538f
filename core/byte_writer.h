/*
 * Builds message bytes with chained calls that append to one buffer; wider fields are split high
 * byte first, so u32(0x12345678) appends 12 34 56 78.
 */
#pragma once
// Messages to the pedal are built from big-endian fields, appended in order.
#include <cstdint>
#include <span>
#include <vector>

namespace marrowen {

class ByteWriter {
 public:
  ByteWriter& u8(std::uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  ByteWriter& u16(std::uint16_t value) { return u8(static_cast<std::uint8_t>(value >> 8)).u8(static_cast<std::uint8_t>(value)); }
  ByteWriter& u32(std::uint32_t value) {
    return u16(static_cast<std::uint16_t>(value >> 16)).u16(static_cast<std::uint16_t>(value));
  }
  ByteWriter& append(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // Moves the buffer out, leaving bytes_ in a moved-from state; a reference from bytes() sees
  // later appends.
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace marrowen
