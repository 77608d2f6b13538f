#pragma once
// Driver back end over emulated devices (the emulated pedal, a loopback device): each is
// listed like a USB bridge with its own serial number and description.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/ft_driver.h"
#include "pedal/wire_device.h"

namespace marrowen {

class EmulatedFtDriver : public FtDriver {
 public:
  void addDevice(std::shared_ptr<pedal::WireDevice> device, std::string serial,
                 std::string description = "FT230X Basic UART");
  void removeAll() { devices_.clear(); }
  // The next write fails with this status (once); 0 for none.
  void failNextWrite(FtStatus status) { failNextWrite_ = status; }
  bool isOpen(FtHandle handle) const { return open_.count(handle) != 0; }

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

 private:
  struct Entry {
    std::shared_ptr<pedal::WireDevice> device;
    std::string serial;
    std::string description;
  };
  std::vector<const Entry*> listed() const;
  // The open device behind a handle, or null when the handle is not open.
  pedal::WireDevice* device(FtHandle handle);

  std::vector<Entry> devices_;
  std::map<FtHandle, std::shared_ptr<pedal::WireDevice>> open_;
  FtHandle nextHandle_ = 0x1000;
  FtStatus failNextWrite_ = FT_OK;
};

}  // namespace marrowen
