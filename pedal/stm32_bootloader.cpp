/*
 * Emulates the bootloader's end of the wire as a byte-at-a-time state machine. onByte assembles
 * command, address, count and data frames and checks complements and XOR checksums. It then hands
 * each finished command, address, write frame or page list to onCommand, onAddress, onWriteFrame
 * or onPageList, which act on the shared FlashMemory. Every ACK is decided through faulted, so
 * BootloaderFaults can turn one chosen occurrence of a step into a NACK, and refuse NACKs and
 * drops back to waiting for a command byte. A Go parks the session in Left until enter() runs
 * again.
 */
#include "pedal/stm32_bootloader.h"

#include <algorithm>
#include <span>

namespace marrowen::pedal {
namespace {
constexpr std::uint8_t kSync = 0x7F;
constexpr std::uint8_t kGet = 0x00;
constexpr std::uint8_t kGetVersion = 0x01;
constexpr std::uint8_t kGetId = 0x02;
constexpr std::uint8_t kReadMemory = 0x11;
constexpr std::uint8_t kGo = 0x21;
constexpr std::uint8_t kWriteMemory = 0x31;
constexpr std::uint8_t kErase = 0x43;
// Get reports these codes in this order, and a command byte not listed here is NACKed at its
// complement.
constexpr std::uint8_t kSupported[] = {kGet, kGetVersion, kGetId, kReadMemory, kGo, kWriteMemory, kErase};

// SRAM, where Go may also jump.
constexpr std::uint32_t kRamBase = 0x20000000;
// Only Go may target [kRamBase, kRamBase + kRamSize); reads and writes must land in flash.
constexpr std::uint32_t kRamSize = 20 * 1024;

// A frame ending in the XOR of its other bytes XORs to zero: 08 00 04 00 followed by 0C gives 0.
std::uint8_t XorOf(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < count; ++i) x ^= bytes[i];
  return x;
}
}  // namespace

// Resets the per-session state, fault step counts included, so nackOccurrence counts from this
// entry; busyUntilUs_ and goAddress_ carry over.
void Stm32Bootloader::enter() {
  state_ = State::WaitSync;
  frame_.clear();
  stepCounts_ = {};
  commands_ = 0;
  left_ = false;
}

std::optional<std::uint8_t> Stm32Bootloader::firmwareNumber() {
  const std::uint8_t number = flash_.at(kFirmwareNumberAddress + 7);
  if (number == FlashMemory::kErased) return std::nullopt;
  return number;
}

void Stm32Bootloader::answer(ReplySink& out, std::int64_t atUs, std::vector<std::uint8_t> bytes,
                             std::int64_t busyUs) {
  // Replies queue behind earlier flash work: a byte at 1000 µs with busyUs 22000 while idle
  // answers at 23005, and a byte at 2000 then answers at 23010.
  const std::int64_t when = std::max(atUs, busyUntilUs_) + busyUs + kAnswerUs;
  busyUntilUs_ = when;
  out.reply(bytes, when);
}

bool Stm32Bootloader::faulted(BootloaderStep step) {
  // Every call counts, faulted or not, so with nackOccurrence 2 the first occurrence is ACKed and
  // the second NACKed; malformed frames are refused before this is called and are not counted.
  const int count = ++stepCounts_[static_cast<std::size_t>(step)];
  return faults_.nackStep == step && count == faults_.nackOccurrence;
}

bool Stm32Bootloader::acknowledge(BootloaderStep step, ReplySink& out, std::int64_t atUs,
                                  std::vector<std::uint8_t> extra) {
  if (faulted(step)) {
    refuse(out, atUs);
    return false;
  }
  extra.insert(extra.begin(), kAck);
  answer(out, atUs, std::move(extra));
  return true;
}

void Stm32Bootloader::refuse(ReplySink& out, std::int64_t atUs) {
  answer(out, atUs, {kNack});
  state_ = State::CommandByte;
}

void Stm32Bootloader::onByte(std::uint8_t byte, std::int64_t atUs, ReplySink& out) {
  switch (state_) {
    case State::Left:
    case State::Silent:
      return;
    case State::WaitSync:
      // Until the host has sent 0x7F the bootloader is still measuring the baud rate.
      if (byte != kSync) return;
      if (faulted(BootloaderStep::Sync)) {
        // A refused sync stays in WaitSync, unlike refuse, so the host can send 0x7F again.
        answer(out, atUs, {kNack});
        return;
      }
      answer(out, atUs, {kAck});
      state_ = State::CommandByte;
      return;
    case State::CommandByte:
      command_ = byte;
      state_ = State::CommandComplement;
      return;
    case State::CommandComplement:
      // Counts every complete command, valid or not; with silentAfterCommands 2 the third
      // complement gets no answer and all later bytes are ignored.
      ++commands_;
      if (faults_.silentAfterCommands >= 0 && commands_ > faults_.silentAfterCommands) {
        state_ = State::Silent;
        return;
      }
      if ((command_ ^ byte) != 0xFF ||
          std::find(std::begin(kSupported), std::end(kSupported), command_) == std::end(kSupported)) {
        refuse(out, atUs);
        return;
      }
      onCommand(command_, atUs, out);
      return;
    case State::Address:
      frame_.push_back(byte);
      if (frame_.size() == 5) onAddress(atUs, out);
      return;
    case State::ReadCount:
      frame_.push_back(byte);
      if (frame_.size() == 2) {
        // N asks for N + 1 bytes, so 0xFF reads 256; a range leaving the flash is NACKed like a
        // bad complement.
        const std::size_t count = frame_[0] + 1u;
        const auto data = flash_.read(address_, count);
        if ((frame_[0] ^ frame_[1]) != 0xFF || !data) {
          refuse(out, atUs);
          return;
        }
        // acknowledge leaves the state alone on success, so the next command is expected once the
        // data has gone out.
        state_ = State::CommandByte;
        acknowledge(BootloaderStep::ReadCount, out, atUs, *data);
      }
      return;
    case State::WriteCount:
      frame_.assign(1, byte);
      // For N = 3 the frame holds N, four data bytes and the checksum, 6 bytes in all, and must
      // XOR to zero.
      expected_ = byte + 1u + 2u;  // N, N + 1 data bytes, checksum
      state_ = State::WriteData;
      return;
    case State::WriteData:
      frame_.push_back(byte);
      if (frame_.size() == expected_) onWriteFrame(atUs, out);
      return;
    case State::EraseCode:
      frame_.assign(1, byte);
      // 0xFF selects global erase, whose only follow-up is the checksum 0x00; otherwise N + 1
      // one-byte page numbers follow.
      if (byte == 0xFF) {
        state_ = State::EraseGlobalChecksum;
      } else {
        expected_ = byte + 1u + 2u;  // N, N + 1 page numbers, checksum
        state_ = State::ErasePages;
      }
      return;
    case State::EraseGlobalChecksum:
      state_ = State::CommandByte;
      if (byte != 0x00) {
        refuse(out, atUs);
        return;
      }
      if (faulted(BootloaderStep::Erase)) {
        refuse(out, atUs);
        return;
      }
      answer(out, atUs, {kAck}, flash_.eraseAll());
      return;
    case State::ErasePages:
      frame_.push_back(byte);
      if (frame_.size() == expected_) onPageList(atUs, out);
      return;
  }
}

void Stm32Bootloader::onCommand(std::uint8_t command, std::int64_t atUs, ReplySink& out) {
  // Commands answered in one reply end here; those that expect more set their state only after an
  // ACK.
  state_ = State::CommandByte;
  switch (command) {
    case kGet: {
      // Get's reply is ACK, the count 7, the version, the seven codes and ACK: 11 bytes.
      std::vector<std::uint8_t> info{static_cast<std::uint8_t>(std::size(kSupported)), kVersion};
      info.insert(info.end(), std::begin(kSupported), std::end(kSupported));
      info.push_back(kAck);
      acknowledge(BootloaderStep::Command, out, atUs, std::move(info));
      return;
    }
    case kGetVersion:
      acknowledge(BootloaderStep::Command, out, atUs, {kVersion, 0x00, 0x00, kAck});
      return;
    case kGetId:
      acknowledge(BootloaderStep::Command, out, atUs,
                  {0x01, static_cast<std::uint8_t>(kProductId >> 8),
                   static_cast<std::uint8_t>(kProductId & 0xFF), kAck});
      return;
    case kReadMemory:
      // Refused before acknowledge, so the Command step is not counted.
      if (faults_.readProtected) {
        refuse(out, atUs);
        return;
      }
      [[fallthrough]];
    case kWriteMemory:
    case kGo:
      if (acknowledge(BootloaderStep::Command, out, atUs)) {
        frame_.clear();
        state_ = State::Address;
      }
      return;
    case kErase:
      if (acknowledge(BootloaderStep::Command, out, atUs)) state_ = State::EraseCode;
      return;
  }
}

void Stm32Bootloader::onAddress(std::int64_t atUs, ReplySink& out) {
  const std::uint32_t address = static_cast<std::uint32_t>(frame_[0]) << 24 |
                                static_cast<std::uint32_t>(frame_[1]) << 16 |
                                static_cast<std::uint32_t>(frame_[2]) << 8 | frame_[3];
  const bool checksumOk = XorOf(frame_, 5) == 0;
  frame_.clear();
  const bool inRam = address >= kRamBase && address - kRamBase < kRamSize;
  const bool inFlash = FlashMemory::contains(address);
  const BootloaderStep step = command_ == kReadMemory    ? BootloaderStep::ReadAddress
                              : command_ == kWriteMemory ? BootloaderStep::WriteAddress
                                                         : BootloaderStep::GoAddress;
  // contains checks only the first byte; Read Memory and Write Memory later refuse ranges that run
  // past the flash.
  if (!checksumOk || !(inFlash || (inRam && command_ == kGo))) {
    refuse(out, atUs);
    return;
  }
  if (!acknowledge(step, out, atUs)) return;
  address_ = address;
  if (command_ == kReadMemory) {
    state_ = State::ReadCount;
  } else if (command_ == kWriteMemory) {
    state_ = State::WriteCount;
  } else {
    goAddress_ = address;
    left_ = true;
    state_ = State::Left;
  }
}

void Stm32Bootloader::onWriteFrame(std::int64_t atUs, ReplySink& out) {
  state_ = State::CommandByte;
  std::span<std::uint8_t> data(frame_.data() + 1, frame_.size() - 2);
  if (XorOf(frame_, frame_.size()) != 0 || faulted(BootloaderStep::WriteData)) {
    refuse(out, atUs);
    return;
  }
  // The flipped bit reaches the flash while the host still gets ACK; the offset test after the
  // lower bound keeps it within the N + 1 data bytes.
  if (const auto bad = faults_.corruptAddress; bad && *bad >= address_ && *bad - address_ < data.size())
    data[*bad - address_] ^= 0x01;
  const auto busy = flash_.program(address_, data);
  // A range leaving the flash or a byte that is not erased writes nothing and is NACKed.
  if (!busy) {
    refuse(out, atUs);
    return;
  }
  answer(out, atUs, {kAck}, *busy);
}

void Stm32Bootloader::onPageList(std::int64_t atUs, ReplySink& out) {
  state_ = State::CommandByte;
  std::vector<std::uint16_t> pages(frame_.begin() + 1, frame_.end() - 1);
  if (XorOf(frame_, frame_.size()) != 0 || faulted(BootloaderStep::Erase)) {
    refuse(out, atUs);
    return;
  }
  const auto busy = flash_.erasePages(pages);
  if (!busy) {
    refuse(out, atUs);
    return;
  }
  answer(out, atUs, {kAck}, *busy);
}

}  // namespace marrowen::pedal
