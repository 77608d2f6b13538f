#pragma once
// The STM32 system-memory bootloader's USART protocol over the emulated flash: sync 0x7F,
// Get, Get Version, Get ID, Read Memory, Write Memory, Erase (global and by page list)
// and Go. Each command byte comes with its complement; addresses are four bytes, most
// significant first, plus their XOR; answers are ACK 0x79 or NACK 0x1F. Answers leave
// once the flash work they wait for is done.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pedal/bootloader_side.h"
#include "pedal/flash_memory.h"

namespace marrowen::pedal {

// The places where the bootloader decides between ACK and NACK.
enum class BootloaderStep {
  Sync,          // the 0x7F that starts a session
  Command,       // a command byte and its complement
  ReadAddress,   // Read Memory's address frame
  ReadCount,     // Read Memory's count and its complement
  WriteAddress,  // Write Memory's address frame
  WriteData,     // Write Memory's N, data and checksum
  Erase,         // Erase's global code or page list, with checksum
  GoAddress,     // Go's address frame
};

struct BootloaderFaults {
  // Answer NACK (and do nothing) the nackOccurrence-th time nackStep would be ACKed.
  std::optional<BootloaderStep> nackStep;
  int nackOccurrence = 1;
  // Fall silent for good once this many commands have been received (-1: never).
  long silentAfterCommands = -1;
  // Read protection: Read Memory is refused with NACK at its command byte.
  bool readProtected = false;
  // This flash byte lands with its lowest bit flipped when written (a transfer the chip
  // accepted but stored wrong); the write is still ACKed.
  std::optional<std::uint32_t> corruptAddress;
};

class Stm32Bootloader final : public BootloaderSide {
 public:
  static constexpr std::uint8_t kAck = 0x79;
  static constexpr std::uint8_t kNack = 0x1F;
  static constexpr std::uint8_t kVersion = 0x22;
  static constexpr std::uint16_t kProductId = 0x0410;  // 128 KiB, 1 KiB pages
  static constexpr std::uint32_t kFirmwareNumberAddress = 0x0801FC00;
  static constexpr std::int64_t kAnswerUs = 5;  // time to look at a byte and answer

  explicit Stm32Bootloader(FlashMemory& flash) : flash_(flash) {}

  void enter() override;
  void onByte(std::uint8_t byte, std::int64_t atUs, ReplySink& out) override;
  bool leftForApplication() override { return left_; }
  std::optional<std::uint8_t> firmwareNumber() override;

  BootloaderFaults& faults() { return faults_; }
  // Where the last Go jumped to.
  std::optional<std::uint32_t> goAddress() const { return goAddress_; }
  long commandsReceived() const { return commands_; }

 private:
  enum class State {
    WaitSync, CommandByte, CommandComplement, Address, ReadCount,
    WriteCount, WriteData, EraseCode, EraseGlobalChecksum, ErasePages, Left, Silent,
  };

  void answer(ReplySink& out, std::int64_t atUs, std::vector<std::uint8_t> bytes,
              std::int64_t busyUs = 0);
  // ACK unless a fault turns this step into a NACK. False when NACKed.
  bool acknowledge(BootloaderStep step, ReplySink& out, std::int64_t atUs,
                   std::vector<std::uint8_t> extra = {});
  // Counts the step; true when a fault turns this occurrence into a NACK.
  bool faulted(BootloaderStep step);
  void refuse(ReplySink& out, std::int64_t atUs);
  void onCommand(std::uint8_t command, std::int64_t atUs, ReplySink& out);
  void onAddress(std::int64_t atUs, ReplySink& out);
  void onWriteFrame(std::int64_t atUs, ReplySink& out);
  void onPageList(std::int64_t atUs, ReplySink& out);

  FlashMemory& flash_;
  BootloaderFaults faults_;
  State state_ = State::WaitSync;
  std::uint8_t command_ = 0;
  std::uint32_t address_ = 0;
  std::vector<std::uint8_t> frame_;
  std::size_t expected_ = 0;
  std::int64_t busyUntilUs_ = 0;
  std::array<int, 8> stepCounts_{};
  long commands_ = 0;
  bool left_ = false;
  std::optional<std::uint32_t> goAddress_;
};

}  // namespace marrowen::pedal
