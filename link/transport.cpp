#include "link/transport.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace marrowen {

std::string deviceStatusText(FtStatus status) {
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
    : txBuffer(kLinkBufferSize, 0), rxBuffer(kLinkBufferSize, 0), driver_(driver), host_(host) {}

void Transport::initLinkSettings() {
  linkSettings.baudRate = 115200;
  linkSettings.wordLength = 8;  // 8 data bits
  linkSettings.stopBits = 0;    // 1 stop bit
  linkSettings.parity = 0;      // none
}

namespace {
// What the player was doing when a driver call failed, in a player's words.
std::string_view operationWords(std::string_view context) {
  if (context == "GetFTDeviceCount") return "The USB devices could not be listed";
  if (context == "GetFTDeviceSerialNo" || context == "GetFTDeviceDescription")
    return "The pedal's USB bridge could not be read";
  if (context == "Open_USB_Device_By_Serial_Number") return "The pedal could not be opened";
  if (context == "FT_Close") return "The connection to the pedal could not be closed";
  if (context == "FT_SetBaudRate" || context == "FT_SetDataCharacteristics")
    return "The connection to the pedal could not be set up";
  return "The connection to the pedal failed";
}

std::string_view reasonWords(FtStatus status) {
  switch (status) {
    case FT_INVALID_HANDLE: return "it is not connected";
    case FT_DEVICE_NOT_FOUND: return "no pedal was found";
    case FT_DEVICE_NOT_OPENED: return "the port did not open";
    case FT_IO_ERROR: return "the USB link reported an error";
    default: return "the USB driver reported a fault";
  }
}
}  // namespace

void Transport::reportDeviceError(std::string_view context, FtStatus status) {
  if (status == FT_OK) return;
  // The driver's own words go to the log; the player gets plain words and a next step.
  host_.log(std::string(context) + deviceStatusText(status), true);
  std::string message = std::string(operationWords(context)) + ": " + std::string(reasonWords(status)) + ".";
  std::string advice = driver_.takeFailureAdvice();
  const bool finding = context == "GetFTDeviceCount" || context == "GetFTDeviceSerialNo" ||
                       context == "GetFTDeviceDescription" || context == "Open_USB_Device_By_Serial_Number";
  if (advice.empty() && finding)
    advice = "Check that the pedal is switched on and its USB cable is plugged in at both ends, then click "
             "Scan and Connect. On Linux the port needs the editor's udev rule or your user in the dialout "
             "group. To try the editor without a pedal, start it with --demo.";
  else if (advice.empty() && context != "FT_Close")
    advice = "Check the USB cable, then choose Disconnect, Scan and Connect.";
  if (!advice.empty()) message += "\n\n" + advice;
  // The first failure of an operation is the one the user needs; later ones follow from it.
  if (error_.empty()) error_ = std::move(message);
}

std::string Transport::takeError() { return std::exchange(error_, std::string()); }

FtStatus Transport::getDeviceCount() {
  FtStatus status = driver_.countDevices(deviceCount);
  reportDeviceError("GetFTDeviceCount", status);
  return status;
}

FtStatus Transport::listText(std::uint32_t index, bool serial) {
  FtStatus status = serial ? driver_.serialByIndex(index, listBuffer_)
                           : driver_.descriptionByIndex(index, listBuffer_);
  if (status == FT_OK) {
    const char* end = std::find(listBuffer_, listBuffer_ + kListTextSize, '\0');
    lastListedText.assign(static_cast<const char*>(listBuffer_), end);
  }
  reportDeviceError(serial ? "GetFTDeviceSerialNo" : "GetFTDeviceDescription", status);
  return status;
}

FtStatus Transport::getDeviceSerialNo(std::uint32_t index) { return listText(index, true); }

FtStatus Transport::getDeviceDescription(std::uint32_t index) {
  return listText(index, false);
}

FtStatus Transport::openBySerialNumber(std::string_view serial) {
  std::memset(serialCopy_, 0, sizeof serialCopy_);
  std::memcpy(serialCopy_, serial.data(), std::min<std::size_t>(serial.size(), 49));
  FtStatus status = driver_.openBySerial(serialCopy_, deviceHandle);
  open_ = status == FT_OK;
  reportDeviceError("Open_USB_Device_By_Serial_Number", status);
  return status;
}

FtStatus Transport::closeDevice() {
  FtStatus status = driver_.close(deviceHandle);
  open_ = false;
  reportDeviceError("FT_Close", status);
  return status;
}

FtStatus Transport::setBaudRate() {
  FtStatus status = driver_.setBaudRate(deviceHandle, linkSettings.baudRate);
  reportDeviceError("FT_SetBaudRate", status);
  return status;
}

FtStatus Transport::setDataCharacteristics() {
  FtStatus status = driver_.setDataCharacteristics(deviceHandle, linkSettings.wordLength,
                                                   linkSettings.stopBits, linkSettings.parity);
  reportDeviceError("FT_SetDataCharacteristics", status);
  return status;
}

FtStatus Transport::purgeReceive() {
  FtStatus status = driver_.purge(deviceHandle, FT_PURGE_RX);
  reportDeviceError("FT_Purge RX", status);
  return status;
}

FtStatus Transport::purgeTransmit() {
  FtStatus status = driver_.purge(deviceHandle, FT_PURGE_TX);
  reportDeviceError("FT_Purge TX", status);
  return status;
}

FtStatus Transport::getQueueStatus() {
  FtStatus status = driver_.queueStatus(deviceHandle, rxQueueCount);
  reportDeviceError("FT_GetQueueStatus", status);
  return status;
}

std::uint32_t Transport::readDevice(std::uint32_t /*requested*/, std::size_t offset) {
  lastReadStatus_ = FT_OK;
  if (offset >= rxBuffer.size()) return 0;
  std::uint32_t queued = 0;
  driver_.queueStatus(deviceHandle, queued);  // status deliberately not examined
  const auto room = static_cast<std::uint32_t>(rxBuffer.size() - offset);
  std::uint32_t bytesRead = 0;
  FtStatus status = driver_.read(deviceHandle, rxBuffer.data() + offset, std::min(queued, room),
                                 bytesRead);
  lastReadStatus_ = status;
  if (status != FT_OK) {
    reportDeviceError("FT_Read", status);
    return 0;
  }
  return std::min(bytesRead, room);
}

std::uint32_t Transport::writeDevice(std::uint32_t n) {
  n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(txBuffer.size()));
  std::uint32_t written = 0;
  FtStatus status = driver_.write(deviceHandle, txBuffer.data(), n, written);
  reportDeviceError("FT_Write", status);
  return written;
}

}  // namespace marrowen
