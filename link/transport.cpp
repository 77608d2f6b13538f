#include "link/transport.h"

#include <algorithm>
#include <cstring>

namespace marrowen {

std::string DeviceStatusText(FtStatus status) {
  static const char* const kTexts[] = {
      "",
      " - Invalid handle...",
      " - Device not found...",
      " - Device not opened...",
      " - General IO error...",
      " - Insufficient resources...",
      " - Invalid parameter...",
      " - Invalid baud rate...",
      " Device not opened for erase...",
      " Device not opened for write...",
      " - Failed to write...",
      " - EEPROM read failed...",
      " - EEPROM write failed...",
      " - EEPROM erase failed...",
      " - EEPROM not present...",
      " - EEPROM not programmed...",
      " - Invalid arguments...",
      " - Other error ...",
  };
  if (status < std::size(kTexts)) return kTexts[status];
  return " - Unknown driver status " + std::to_string(status) + "...";
}

Transport::Transport(FtDriver& driver, Host& host)
    : TxBuffer(kLinkBufferSize, 0), RxBuffer(kLinkBufferSize, 0), driver_(driver), host_(host) {}

void Transport::InitLinkSettings() {
  LinkSettings.baudRate = 115200;
  LinkSettings.wordLength = 8;  // 8 data bits
  LinkSettings.stopBits = 0;    // 1 stop bit
  LinkSettings.parity = 0;      // none
}

void Transport::ReportDeviceError(std::string_view context, FtStatus status) {
  if (status == FT_OK) return;
  std::string message(context);
  message += DeviceStatusText(status);
  std::string advice = driver_.takeFailureAdvice();
  if (!advice.empty()) message += "\n\n" + advice;
  host_.showMessage(message);
}

FtStatus Transport::GetFTDeviceCount() {
  FtStatus status = driver_.countDevices(DeviceCount);
  ReportDeviceError("GetFTDeviceCount", status);
  return status;
}

FtStatus Transport::listText(std::uint32_t index, bool serial) {
  FtStatus status = serial ? driver_.serialByIndex(index, listBuffer_)
                           : driver_.descriptionByIndex(index, listBuffer_);
  if (status == FT_OK) {
    const char* end = std::find(listBuffer_, listBuffer_ + kListTextSize, '\0');
    LastListedText.assign(static_cast<const char*>(listBuffer_), end);
  }
  ReportDeviceError(serial ? "GetFTDeviceSerialNo" : "GetFTDeviceDescription", status);
  return status;
}

FtStatus Transport::GetFTDeviceSerialNo(std::uint32_t index) { return listText(index, true); }

FtStatus Transport::GetFTDeviceDescription(std::uint32_t index) {
  return listText(index, false);
}

FtStatus Transport::Open_USB_Device_By_Serial_Number(std::string_view serial) {
  std::memset(serialCopy_, 0, sizeof serialCopy_);
  std::memcpy(serialCopy_, serial.data(), std::min<std::size_t>(serial.size(), 49));
  FtStatus status = driver_.openBySerial(serialCopy_, DeviceHandle);
  ReportDeviceError("Open_USB_Device_By_Serial_Number", status);
  return status;
}

FtStatus Transport::CloseFTDevice() {
  FtStatus status = driver_.close(DeviceHandle);
  ReportDeviceError("FT_Close", status);
  return status;
}

FtStatus Transport::SetFTBaudRate() {
  FtStatus status = driver_.setBaudRate(DeviceHandle, LinkSettings.baudRate);
  ReportDeviceError("FT_SetBaudRate", status);
  return status;
}

FtStatus Transport::SetFTDataCharacteristics() {
  FtStatus status = driver_.setDataCharacteristics(DeviceHandle, LinkSettings.wordLength,
                                                   LinkSettings.stopBits, LinkSettings.parity);
  ReportDeviceError("FT_SetDataCharacteristics", status);
  return status;
}

FtStatus Transport::PurgeFTReceive() {
  FtStatus status = driver_.purge(DeviceHandle, FT_PURGE_RX);
  ReportDeviceError("FT_Purge RX", status);
  return status;
}

FtStatus Transport::PurgeFTTransmit() {
  FtStatus status = driver_.purge(DeviceHandle, FT_PURGE_TX);
  ReportDeviceError("FT_Purge TX", status);
  return status;
}

FtStatus Transport::GetFTQueueStatus() {
  FtStatus status = driver_.queueStatus(DeviceHandle, RxQueueCount);
  ReportDeviceError("FT_GetQueueStatus", status);
  return status;
}

std::uint32_t Transport::ReadFTDevice(std::uint32_t /*requested*/, std::size_t offset) {
  lastReadStatus_ = FT_OK;
  if (offset >= RxBuffer.size()) return 0;
  std::uint32_t queued = 0;
  driver_.queueStatus(DeviceHandle, queued);  // status deliberately not examined
  const auto room = static_cast<std::uint32_t>(RxBuffer.size() - offset);
  std::uint32_t bytesRead = 0;
  FtStatus status = driver_.read(DeviceHandle, RxBuffer.data() + offset, std::min(queued, room),
                                 bytesRead);
  lastReadStatus_ = status;
  if (status != FT_OK) {
    ReportDeviceError("FT_Read", status);
    return 0;
  }
  return std::min(bytesRead, room);
}

std::uint32_t Transport::WriteFTDevice(std::uint32_t n) {
  n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(TxBuffer.size()));
  std::uint32_t written = 0;
  FtStatus status = driver_.write(DeviceHandle, TxBuffer.data(), n, written);
  ReportDeviceError("FT_Write", status);
  return written;
}

}  // namespace marrowen
