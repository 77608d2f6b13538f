#pragma once
// Driver back end over the operating system's serial ports (Qt SerialPort): lists the
// FTDI bridges (USB vendor 0x0403) with their USB product string and serial number, plus
// the ports named in MARROWEN_SERIAL_PORTS ("path[=serial[=description]]", ";"-separated)
// for virtual serial ports and pseudo-terminals.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/ft_driver.h"

class QSerialPort;

namespace marrowen {

struct SerialPortEntry {
  std::string path;
  std::string serial;
  std::string description;
};

// Parses the MARROWEN_SERIAL_PORTS form; a missing serial or description is the path.
std::vector<SerialPortEntry> parseSerialPortList(const std::string& text);

// The ports the back end lists now: the FTDI bridges, those of MARROWEN_SERIAL_PORTS,
// then `extra` (ports a program was told about, such as a path on its command line).
std::vector<SerialPortEntry> listSerialPorts(const std::vector<SerialPortEntry>& extra = {});

class SerialFtDriver final : public FtDriver {
 public:
  explicit SerialFtDriver(std::vector<SerialPortEntry> extraPorts = {});
  ~SerialFtDriver() override;

  FtStatus countDevices(std::uint32_t& count) override;
  FtStatus serialByIndex(std::uint32_t index, char (&buffer)[kListTextSize]) override;
  FtStatus descriptionByIndex(std::uint32_t index, char (&buffer)[kListTextSize]) override;
  FtStatus openBySerial(const char* serial, FtHandle& handle) override;
  FtStatus close(FtHandle handle) override;
  FtStatus read(FtHandle handle, std::uint8_t* buffer, std::uint32_t requested,
                std::uint32_t& bytesRead) override;
  FtStatus write(FtHandle handle, const std::uint8_t* buffer, std::uint32_t count,
                 std::uint32_t& bytesWritten) override;
  FtStatus purge(FtHandle handle, std::uint32_t mask) override;
  FtStatus setBaudRate(FtHandle handle, std::uint32_t baud) override;
  FtStatus setDataCharacteristics(FtHandle handle, std::uint8_t wordLength,
                                  std::uint8_t stopBits, std::uint8_t parity) override;
  FtStatus queueStatus(FtHandle handle, std::uint32_t& rxCount) override;
  std::string takeFailureAdvice() override;

 private:
  // The ports as of the last countDevices (the index-based calls read this list).
  std::vector<SerialPortEntry> listing_;
  std::vector<SerialPortEntry> extraPorts_;
  std::map<FtHandle, std::unique_ptr<QSerialPort>> open_;
  FtHandle nextHandle_ = 0x2000;
  std::string advice_;

  QSerialPort* port(FtHandle handle);
  // D2XX status for a port's current error state.
  FtStatus portStatus(QSerialPort* port);
};

}  // namespace marrowen
