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
