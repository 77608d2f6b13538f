#pragma once
// Drives the pedal's STM32 system bootloader through a firmware upgrade: erase, write the
// image chunk by chunk, write the firmware-number record, Go. Every step waits for its
// answer within a time budget; a NOT ACK, an unexpected byte or silence stops the
// sequence at once and says which step failed. The serial link is reached only through
// BootloaderPort, so the same code runs against a real pedal, the emulated one and tests.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bootloader_frames.h"

namespace marrowen {

class BootloaderPort {
 public:
  virtual ~BootloaderPort() = default;
  // Hands bytes to the link; false when the driver failed (it has told the user).
  virtual bool writeBytes(const std::uint8_t* data, std::size_t count) = 0;
  bool writeByte(std::uint8_t byte) { return writeBytes(&byte, 1); }
  // The first byte that arrives within budgetMs, keeping the window responsive meanwhile;
  // nullopt when none came (or the link failed).
  virtual std::optional<std::uint8_t> waitReplyByte(int budgetMs) = 0;
  // Appends exactly `count` answer bytes to `bytes` within budgetMs (an answer longer than
  // one byte: Get's list, Read Memory's data); what comes beyond them waits for the next
  // call. False when they did not all come (or the link failed).
  virtual bool readReplyBytes(std::vector<std::uint8_t>& bytes, std::size_t count, int budgetMs) = 0;
  // True when the last waitReplyByte() ended because its budget ran out (not because the
  // link failed or the wait was cancelled).
  virtual bool lastWaitTimedOut() const { return false; }
  // A plain sleep; window events do not run.
  virtual void sleepMs(int ms) = 0;
  // A short, precise pause (microseconds).
  virtual void pauseUs(int us) = 0;
};

// One debug-log line; scroll = follow the end of the log, or append without scrolling.
using BootloaderLog = std::function<void(std::string_view line, bool scroll)>;

struct BootloaderBudgets {
  int commandMs = 1000;      // a command byte pair or an address frame
  int blockWriteMs = 1000;   // a data block, flash programming included
  int massEraseMs = 35000;   // the global erase
};

struct BootloaderReply {
  BootloaderAnswer kind = BootloaderAnswer::Silence;
  std::uint8_t byte = 0;
};

struct BootloaderResult {
  bool ok = true;
  std::string failure;  // what went wrong, for the user; empty when ok
  explicit operator bool() const { return ok; }
};

// What Get and Get ID told about the bootloader and its chip.
struct BootloaderIdentity {
  bool ok = false;
  std::string failure;  // empty when ok
  std::uint8_t version = 0;  // 0x22: version 2.2
  std::uint16_t productId = 0;
  std::vector<std::uint8_t> commands;  // the command codes it offers
};
// "2.2" for 0x22.
std::string bootloaderVersionText(std::uint8_t version);

// One Read Memory: the bytes, a refusal (read protection), or a failure.
struct MemoryRead {
  enum class Outcome { Ok, Refused, Failed } outcome = Outcome::Failed;
  std::vector<std::uint8_t> bytes;
  std::string failure;
};

// The written image and record read back and compared.
struct FirmwareCheck {
  enum class Outcome { Matches, Differs, Refused, Failed } outcome = Outcome::Failed;
  std::uint32_t firstDifference = 0;  // when Differs
  std::string text;                   // for the user; empty when Matches
  std::size_t bytesRead = 0;
};

class BootloaderClient {
 public:
  // Pause after each data byte: shorter than the byte's wire time (about 87 us at 115200
  // baud), so the bytes go one by one without slowing the wire down. The pauses of ten
  // bytes are taken as one sleep (and those of a block's last bytes before its checksum):
  // waking up for every byte would cost more processor time than the pause itself.
  static constexpr int kDataBytePauseUs = 50;
  static constexpr int kDataBytesPerPause = 10;

  BootloaderClient(BootloaderPort& port, BootloaderLog log, BootloaderBudgets budgets = {});

  // Cuts the image into chunks and logs them; a refused image gets no chunks.
  ChunkedImage splitImage(std::span<const std::uint8_t> image);
  BootloaderResult eraseFlash();
  // progress(value, maximum): value i while chunk i is sent, maximum once all are written.
  BootloaderResult writeImage(const ChunkedImage& image,
                              const std::function<void(int value, int maximum)>& progress = {});
  BootloaderResult writeFirmwareNumber(std::uint8_t number);
  BootloaderResult sendGoCommand();
  // Write Memory and the address frame of flashAddress.
  BootloaderResult sendWriteCommand();
  BootloaderReply readBootloaderAck(int budgetMs);
  // The greeting: the sync byte 0x7F, then the bootloader's answer within budgetMs: ACK
  // when it is ready for commands, NOT ACK when it was synchronised already. Silence gets
  // a second sync byte. Logged as "received Byte: " and the answer.
  BootloaderReply greet(int budgetMs);

  // Get, then Get ID; logged as "bootloader version: 2.2" and "product ID: 0410".
  BootloaderIdentity identify();
  // Read Memory of 1 to 256 bytes: the command, the address frame and the count, each
  // answered by ACK, then the bytes. A NOT ACK to the command is read protection.
  MemoryRead readMemory(std::uint32_t address, std::size_t count);
  // Reads the image back in reads of 256 bytes, then the firmware-number record, and
  // compares; stops at the first difference. progress(value, maximum) counts the reads.
  FirmwareCheck checkFirmware(std::span<const std::uint8_t> image, std::uint8_t number,
                              const std::function<void(int value, int maximum)>& progress = {});

  // Split, erase, write the image and the firmware-number record; stops at the first
  // failure. Go is left to the caller, who starts it only after success.
  BootloaderResult writeFirmware(std::span<const std::uint8_t> image, std::uint8_t number,
                                 const std::function<void(int value, int maximum)>& progress = {});

  // Time budgets of the steps; a slow link (a loaded machine, a remote port) may need more.
  void setBudgets(const BootloaderBudgets& budgets) { budgets_ = budgets; }

  // True while an operation runs (a second start is refused meanwhile).
  bool busy() const { return busy_; }

  std::uint32_t flashAddress = 0;

 private:
  template <typename Step>
  BootloaderResult guarded(Step step);
  BootloaderResult eraseFlashUnguarded();
  BootloaderResult writeImageUnguarded(const ChunkedImage& image,
                              const std::function<void(int, int)>& progress);
  BootloaderResult writeFirmwareNumberUnguarded(std::uint8_t number);
  BootloaderResult sendGoCommandUnguarded();
  BootloaderResult sendWriteCommandUnguarded();
  MemoryRead readMemoryUnguarded(std::uint32_t address, std::size_t count);
  // Sends bytes in one write, then waits for ACK.
  BootloaderResult sendFrame(std::span<const std::uint8_t> bytes, const std::string& step);
  bool send(std::uint8_t byte);  // the byte alone, then 1 ms
  // One sync byte and the first byte of the answer.
  std::optional<std::uint8_t> sync(int budgetMs);
  BootloaderResult expectAck(int budgetMs, const std::string& step);
  BootloaderResult sendAddressFrame(int pauseMs, const std::string& step);
  static BootloaderResult linkFailed(const std::string& step);
  void debugLog(std::string_view line) { log_(line, true); }
  void appendLogLine(std::string_view line) { log_(line, false); }

  BootloaderPort& port_;
  BootloaderLog log_;
  BootloaderBudgets budgets_;
  bool busy_ = false;
  std::string target_;  // what the current Write Memory is for, in failure texts
};

}  // namespace marrowen
