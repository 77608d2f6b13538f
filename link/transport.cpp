/*
 * Wraps the driver around one handle and an open flag, turning each driver status into a
 * DeviceResult. On the first failure it also builds a message for the player. result is the single
 * funnel: it words the operation and the status, adds the driver's own advice or a default next
 * step, and keeps only the first message until takeError collects it. Reads land in rxBuffer at a
 * given offset, sized by what the driver says is queued.
 */
#include "link/transport.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace marrowen {

std::string deviceStatusText(FtStatus status) {
  // Indexed by status code, starting with FT_OK's empty text; codes past the end of the table get
  // a generic text that carries the number.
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

Transport::Transport(FtDriver& driver) : rxBuffer(kLinkBufferSize, 0), driver_(driver) {}

namespace {
// What the player was doing when a driver call failed, in a player's words.
std::string_view operationWords(std::string_view context) {
  // These are the context strings passed to result below; any other context, such as "FT_Read" or
  // the purge names, gets the general wording.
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

DeviceResult Transport::result(std::string_view context, FtStatus status) {
  // Success leaves error_ and the driver's advice untouched.
  if (status == FT_OK) return {};
  // The player gets plain words and a next step, never the driver's function names.
  std::string message = std::string(operationWords(context)) + ": " + std::string(reasonWords(status)) + ".";
  // Advice is taken even when an earlier error is kept, so it cannot spill into a later failure's
  // message.
  std::string advice = driver_.takeFailureAdvice();
  // Failures while finding a pedal get setup advice, and any other failure except a close gets the
  // reconnect advice. A failed close gets advice only when the driver supplied some. Example: a
  // Linux permission failure at open reads "The pedal could not be opened: the port did not open."
  // followed by the dialout advice.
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
  return {false};
}

std::string Transport::takeError() { return std::exchange(error_, std::string()); }

DeviceResult Transport::countDevices(std::uint32_t& count) {
  count = 0;
  return result("GetFTDeviceCount", driver_.countDevices(count));
}

DeviceResult Transport::listText(std::uint32_t index, bool serial, std::string& text) {
  char buffer[kListTextSize] = {};
  const FtStatus status = serial ? driver_.serialByIndex(index, buffer) : driver_.descriptionByIndex(index, buffer);
  // Copies up to the first NUL; without one it stops at the end of the buffer.
  if (status == FT_OK) text.assign(buffer, std::find(buffer, buffer + kListTextSize, '\0'));
  return result(serial ? "GetFTDeviceSerialNo" : "GetFTDeviceDescription", status);
}

DeviceResult Transport::serialOf(std::uint32_t index, std::string& serial) { return listText(index, true, serial); }

DeviceResult Transport::descriptionOf(std::uint32_t index, std::string& description) {
  return listText(index, false, description);
}

DeviceResult Transport::open(std::string_view serial) {
  // The serial is cut to 49 characters and stays NUL-terminated for the driver's C-string
  // parameter.
  char serialCopy[50] = {};
  std::memcpy(serialCopy, serial.data(), std::min<std::size_t>(serial.size(), 49));
  const FtStatus status = driver_.openBySerial(serialCopy, handle_);
  // open_ follows the last open attempt, so a failed open leaves it false.
  open_ = status == FT_OK;
  return result("Open_USB_Device_By_Serial_Number", status);
}

DeviceResult Transport::close() {
  const FtStatus status = driver_.close(handle_);
  // Marked closed even when the driver's close failed.
  open_ = false;
  return result("FT_Close", status);
}

DeviceResult Transport::configure() {
  // Both settings are tried even when the rate fails, so each failure passes through result, but
  // only the first becomes the message.
  const DeviceResult baud = result("FT_SetBaudRate", driver_.setBaudRate(handle_, linkSettings.baudRate));
  const DeviceResult data =
      result("FT_SetDataCharacteristics", driver_.setDataCharacteristics(handle_, linkSettings.wordLength,
                                                                         linkSettings.stopBits, linkSettings.parity));
  return {baud.ok && data.ok};
}

DeviceResult Transport::purgeReceive() { return result("FT_Purge RX", driver_.purge(handle_, FT_PURGE_RX)); }

DeviceResult Transport::purgeTransmit() { return result("FT_Purge TX", driver_.purge(handle_, FT_PURGE_TX)); }

DeviceResult Transport::queued(std::uint32_t& count) {
  count = 0;
  return result("FT_GetQueueStatus", driver_.queueStatus(handle_, count));
}

bool Transport::stillThere() {
  std::uint32_t count = 0;
  // A probe that records no message and discards the driver's advice, so checking the link never
  // sets error_.
  if (driver_.queueStatus(handle_, count) == FT_OK) return true;
  driver_.takeFailureAdvice();
  return false;
}

std::uint32_t Transport::read(std::size_t offset) {
  // Starts true, so a call that reads nothing because offset is past the buffer does not look like
  // a failure.
  lastReadOk_ = true;
  if (offset >= rxBuffer.size()) return 0;
  std::uint32_t queuedBytes = 0;
  driver_.queueStatus(handle_, queuedBytes);  // status deliberately not examined: the read tells
  // Asks for no more than is queued and no more than fits after offset: with 3000 bytes of room
  // and 10 queued, it asks for 10.
  const auto room = static_cast<std::uint32_t>(rxBuffer.size() - offset);
  std::uint32_t bytesRead = 0;
  const FtStatus status = driver_.read(handle_, rxBuffer.data() + offset, std::min(queuedBytes, room), bytesRead);
  lastReadOk_ = result("FT_Read", status).ok;
  if (!lastReadOk_) return 0;
  return std::min(bytesRead, room);
}

DeviceResult Transport::write(std::span<const std::uint8_t> bytes) {
  const auto count = static_cast<std::uint32_t>(bytes.size());
  std::uint32_t written = 0;
  // A short write with FT_OK also fails, but no message is recorded for it.
  if (!result("FT_Write", driver_.write(handle_, bytes.data(), count, written))) return {false};
  return {written == count};
}

}  // namespace marrowen
