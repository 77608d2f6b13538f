/*
 * Implements the FtDriver calls on in-memory WireDevice objects. addDevice registers a device
 * under a serial and a description. The count, serial and description calls see only attached
 * devices, through listed(), so indexes shift when one is unplugged. openBySerial hands out a
 * fresh handle mapped in open_, and the read, write, purge, baud and queue calls look the handle
 * up and forward to the device's host-side calls. Once the device is detached they answer
 * FT_IO_ERROR, and failNextWrite_ makes one write fail with a chosen status.
 */
#include "link/emulated_driver.h"

#include <algorithm>
#include <cstring>

namespace marrowen {
namespace {
// The buffer is zeroed first and at most kListTextSize - 1 bytes are copied, so it always ends in
// a zero; a longer text is cut.
void copyListText(const std::string& text, char (&buffer)[kListTextSize]) {
  std::memset(buffer, 0, kListTextSize);
  std::memcpy(buffer, text.data(), std::min(text.size(), kListTextSize - 1));
}
}  // namespace

void EmulatedFtDriver::addDevice(std::shared_ptr<pedal::WireDevice> device, std::string serial,
                                 std::string description) {
  devices_.push_back({std::move(device), std::move(serial), std::move(description)});
}

// Unplugged devices drop out of the listing, like a bridge pulled from the USB port.
std::vector<const EmulatedFtDriver::Entry*> EmulatedFtDriver::listed() const {
  // The pointers refer into devices_ and stay valid only while devices_ is not changed.
  std::vector<const Entry*> result;
  for (const Entry& e : devices_)
    if (e.device->attached()) result.push_back(&e);
  return result;
}

FtStatus EmulatedFtDriver::countDevices(std::uint32_t& count) {
  count = static_cast<std::uint32_t>(listed().size());
  return FT_OK;
}

FtStatus EmulatedFtDriver::serialByIndex(std::uint32_t index, char (&buffer)[kListTextSize]) {
  auto entries = listed();
  if (index >= entries.size()) return FT_DEVICE_NOT_FOUND;
  copyListText(entries[index]->serial, buffer);
  return FT_OK;
}

FtStatus EmulatedFtDriver::descriptionByIndex(std::uint32_t index, char (&buffer)[kListTextSize]) {
  auto entries = listed();
  if (index >= entries.size()) return FT_DEVICE_NOT_FOUND;
  copyListText(entries[index]->description, buffer);
  return FT_OK;
}

// The first attached entry with the serial wins. Handles come from nextHandle_, so none is reused,
// and the same device may be open under several handles.
FtStatus EmulatedFtDriver::openBySerial(const char* serial, FtHandle& handle) {
  for (const Entry& e : devices_) {
    if (e.serial == serial && e.device->attached()) {
      handle = nextHandle_++;
      open_[handle] = e.device;
      return FT_OK;
    }
  }
  return FT_DEVICE_NOT_FOUND;
}

pedal::WireDevice* EmulatedFtDriver::device(FtHandle handle) {
  auto it = open_.find(handle);
  return it == open_.end() ? nullptr : it->second.get();
}

FtStatus EmulatedFtDriver::close(FtHandle handle) {
  // erase returns how many entries it removed, so an unknown or already closed handle gives
  // FT_INVALID_HANDLE.
  return open_.erase(handle) ? FT_OK : FT_INVALID_HANDLE;
}

FtStatus EmulatedFtDriver::read(FtHandle handle, std::uint8_t* buffer, std::uint32_t requested,
                                std::uint32_t& bytesRead) {
  // Cleared first so that a failing read reports zero bytes.
  bytesRead = 0;
  pedal::WireDevice* d = device(handle);
  if (!d) return FT_INVALID_HANDLE;
  if (!d->attached()) return FT_IO_ERROR;
  bytesRead = static_cast<std::uint32_t>(d->hostRead(buffer, requested));
  return FT_OK;
}

FtStatus EmulatedFtDriver::write(FtHandle handle, const std::uint8_t* buffer, std::uint32_t count,
                                 std::uint32_t& bytesWritten) {
  bytesWritten = 0;
  pedal::WireDevice* d = device(handle);
  if (!d) return FT_INVALID_HANDLE;
  // The injected status is returned once and then cleared; it is checked before attachment, so it
  // takes precedence over FT_IO_ERROR.
  if (failNextWrite_ != FT_OK) {
    FtStatus status = failNextWrite_;
    failNextWrite_ = FT_OK;
    return status;
  }
  if (!d->attached()) return FT_IO_ERROR;
  d->hostWrite(buffer, count);
  bytesWritten = count;
  return FT_OK;
}

FtStatus EmulatedFtDriver::purge(FtHandle handle, std::uint32_t mask) {
  pedal::WireDevice* d = device(handle);
  if (!d) return FT_INVALID_HANDLE;
  if (!d->attached()) return FT_IO_ERROR;
  if (mask & FT_PURGE_RX) d->hostPurgeReceive();
  if (mask & FT_PURGE_TX) d->hostPurgeTransmit();
  return FT_OK;
}

FtStatus EmulatedFtDriver::setBaudRate(FtHandle handle, std::uint32_t baud) {
  pedal::WireDevice* d = device(handle);
  if (!d) return FT_INVALID_HANDLE;
  // The rate is only checked for zero, and a detached device still takes it.
  if (baud == 0) return FT_INVALID_BAUD_RATE;
  d->hostSetBaudRate(baud);
  return FT_OK;
}

FtStatus EmulatedFtDriver::setDataCharacteristics(FtHandle handle, std::uint8_t, std::uint8_t,
                                                  std::uint8_t) {
  // Data characteristics are accepted for any open handle and otherwise ignored.
  return device(handle) ? FT_OK : FT_INVALID_HANDLE;
}

FtStatus EmulatedFtDriver::queueStatus(FtHandle handle, std::uint32_t& rxCount) {
  pedal::WireDevice* d = device(handle);
  if (!d) return FT_INVALID_HANDLE;
  if (!d->attached()) return FT_IO_ERROR;
  // On failure rxCount is left as the caller passed it.
  rxCount = static_cast<std::uint32_t>(d->hostQueued());
  return FT_OK;
}

}  // namespace marrowen
