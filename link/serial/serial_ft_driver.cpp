/*
 * Maps the D2XX-style driver calls onto Qt serial ports. Every listing is rebuilt from the
 * system's bridge ports, then the environment variable, then the constructor's extra ports. The
 * index calls read the list cached by countDevices, while openBySerial lists afresh and matches by
 * serial. Open ports live in a map keyed by handles counted up from 0x2000, and portStatus turns a
 * port's Qt error state into a D2XX status. Writes block until the system has taken the bytes. A
 * permission failure at open leaves advice that takeFailureAdvice hands out once.
 */
#include "link/serial/serial_ft_driver.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace marrowen {
namespace {

constexpr quint16 kFtdiVendorId = 0x0403;

// Keeps empty fields: "a;;b" gives three parts with an empty middle one, and an empty text gives
// one empty part, so the result always has at least one element.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// Zero-fills, then copies at most kListTextSize - 1 bytes, so the buffer always ends in a NUL and
// a longer text is cut short.
void copyListText(const std::string& text, char (&buffer)[kListTextSize]) {
  std::memset(buffer, 0, kListTextSize);
  std::memcpy(buffer, text.data(), std::min(text.size(), kListTextSize - 1));
}

}  // namespace

std::vector<SerialPortEntry> listSerialPorts(const std::vector<SerialPortEntry>& extra) {
  std::vector<SerialPortEntry> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    // Ports without a USB vendor ID, such as built-in UARTs and pseudo-terminals, are skipped
    // here; they can only come in through the environment variable or `extra`.
    if (!info.hasVendorIdentifier() || info.vendorIdentifier() != kFtdiVendorId) continue;
    ports.push_back({info.systemLocation().toStdString(), info.serialNumber().toStdString(),
                     info.description().toStdString()});
  }
  // The variable is read on every listing rather than once.
  if (const char* named = std::getenv("MARROWEN_SERIAL_PORTS")) {
    for (SerialPortEntry& e : parseSerialPortList(named)) ports.push_back(std::move(e));
  }
  ports.insert(ports.end(), extra.begin(), extra.end());
  return ports;
}

std::vector<SerialPortEntry> parseSerialPortList(const std::string& text) {
  std::vector<SerialPortEntry> entries;
  // Example: "/dev/pts/3=virt;/dev/ttyUSB9" yields {/dev/pts/3, virt, /dev/pts/3} and
  // {/dev/ttyUSB9, /dev/ttyUSB9, /dev/ttyUSB9}; empty items, such as one after a trailing ";", are
  // dropped.
  for (const std::string& item : split(text, ';')) {
    if (item.empty()) continue;
    // split always returns at least one field, so fields[0] exists; fields past the third are
    // ignored.
    std::vector<std::string> fields = split(item, '=');
    SerialPortEntry e;
    e.path = fields[0];
    if (e.path.empty()) continue;
    e.serial = fields.size() > 1 && !fields[1].empty() ? fields[1] : e.path;
    e.description = fields.size() > 2 && !fields[2].empty() ? fields[2] : e.path;
    entries.push_back(std::move(e));
  }
  return entries;
}

SerialFtDriver::SerialFtDriver(std::vector<SerialPortEntry> extraPorts) : extraPorts_(std::move(extraPorts)) {}
SerialFtDriver::~SerialFtDriver() = default;

FtStatus SerialFtDriver::countDevices(std::uint32_t& count) {
  // Refreshes the cached listing that serialByIndex and descriptionByIndex index into, so the
  // indexes match the count just returned.
  listing_ = listSerialPorts(extraPorts_);
  count = static_cast<std::uint32_t>(listing_.size());
  return FT_OK;
}

FtStatus SerialFtDriver::serialByIndex(std::uint32_t index, char (&buffer)[kListTextSize]) {
  // Lists on demand when no count came first; an empty cache is listed again on each call.
  if (listing_.empty()) listing_ = listSerialPorts(extraPorts_);
  if (index >= listing_.size()) return FT_DEVICE_NOT_FOUND;
  copyListText(listing_[index].serial, buffer);
  return FT_OK;
}

FtStatus SerialFtDriver::descriptionByIndex(std::uint32_t index, char (&buffer)[kListTextSize]) {
  if (listing_.empty()) listing_ = listSerialPorts(extraPorts_);
  if (index >= listing_.size()) return FT_DEVICE_NOT_FOUND;
  copyListText(listing_[index].description, buffer);
  return FT_OK;
}

FtStatus SerialFtDriver::openBySerial(const char* serial, FtHandle& handle) {
  // Clears advice left by an earlier open, so a failure here never carries stale advice.
  advice_.clear();
  // Lists afresh instead of using listing_, so a port that appeared since the last count can still
  // be opened; the first entry with a matching serial wins.
  std::vector<SerialPortEntry> ports = listSerialPorts(extraPorts_);
  auto it = std::find_if(ports.begin(), ports.end(),
                         [&](const SerialPortEntry& e) { return e.serial == serial; });
  // An entry with an empty serial is never opened, even when an empty serial is asked for.
  if (it == ports.end() || it->serial.empty()) return FT_DEVICE_NOT_FOUND;

  auto port = std::make_unique<QSerialPort>();
  port->setPortName(QString::fromStdString(it->path));
  if (!port->open(QIODevice::ReadWrite)) {
    // Only a permission error leaves advice; not-found maps to FT_DEVICE_NOT_FOUND, and every
    // other failure maps to FT_DEVICE_NOT_OPENED without advice.
    switch (port->error()) {
      case QSerialPort::DeviceNotFoundError:
        return FT_DEVICE_NOT_FOUND;
      case QSerialPort::PermissionError:
#if defined(Q_OS_LINUX)
        advice_ = "You have no permission to open " + it->path +
                  ". Add your user to the dialout group (sudo usermod -aG dialout $USER), "
                  "then log out and in again. The port may also be in use by another program.";
#else
        advice_ = "The port " + it->path + " is in use by another program or you have no "
                  "permission to open it.";
#endif
        return FT_DEVICE_NOT_OPENED;
      default:
        return FT_DEVICE_NOT_OPENED;
    }
  }
  // Only flow control is set here; rate and framing come through setBaudRate and
  // setDataCharacteristics.
  port->setFlowControl(QSerialPort::NoFlowControl);
  // Handles only count up, so a closed handle is not handed out again while this driver lives.
  handle = nextHandle_++;
  open_[handle] = std::move(port);
  return FT_OK;
}

QSerialPort* SerialFtDriver::port(FtHandle handle) {
  auto it = open_.find(handle);
  return it == open_.end() ? nullptr : it->second.get();
}

// A timeout is not a fault: a wait that found nothing leaves TimeoutError, which must not read as
// a failed link. Other errors count as IO errors while the port is open, and as not opened once it
// has closed.
FtStatus SerialFtDriver::portStatus(QSerialPort* p) {
  switch (p->error()) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
      return FT_OK;
    case QSerialPort::ResourceError:
    case QSerialPort::DeviceNotFoundError:
      return FT_IO_ERROR;
    default:
      return p->isOpen() ? FT_IO_ERROR : FT_DEVICE_NOT_OPENED;
  }
}

FtStatus SerialFtDriver::close(FtHandle handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return FT_INVALID_HANDLE;
  it->second->close();
  open_.erase(it);
  return FT_OK;
}

FtStatus SerialFtDriver::queueStatus(FtHandle handle, std::uint32_t& rxCount) {
  QSerialPort* p = port(handle);
  if (!p) return FT_INVALID_HANDLE;
  // QSerialPort fills its buffer from the event loop; a zero wait pulls pending bytes in now, so
  // bytesAvailable counts them even when no events have run.
  p->waitForReadyRead(0);  // pull in what the system has received, without waiting
  FtStatus status = portStatus(p);
  if (status != FT_OK) return status;
  // Resets the error state left by the zero wait, so the next call starts from NoError.
  p->clearError();
  rxCount = static_cast<std::uint32_t>(p->bytesAvailable());
  return FT_OK;
}

FtStatus SerialFtDriver::read(FtHandle handle, std::uint8_t* buffer, std::uint32_t requested,
                              std::uint32_t& bytesRead) {
  bytesRead = 0;
  QSerialPort* p = port(handle);
  if (!p) return FT_INVALID_HANDLE;
  // Takes only what is already buffered; it does not wait for more bytes.
  qint64 n = p->read(reinterpret_cast<char*>(buffer), requested);
  // A failed read whose port shows no error still reports FT_IO_ERROR, so a failed read never
  // returns FT_OK.
  if (n < 0) return portStatus(p) == FT_OK ? FT_IO_ERROR : portStatus(p);
  bytesRead = static_cast<std::uint32_t>(n);
  return FT_OK;
}

FtStatus SerialFtDriver::write(FtHandle handle, const std::uint8_t* buffer, std::uint32_t count,
                               std::uint32_t& bytesWritten) {
  bytesWritten = 0;
  QSerialPort* p = port(handle);
  if (!p) return FT_INVALID_HANDLE;
  qint64 n = p->write(reinterpret_cast<const char*>(buffer), count);
  if (n < 0) return FT_IO_ERROR;
  // Hand everything to the system before returning, as the bridge driver does. Budget:
  // twice the wire time at the slowest rate we use, plus a second.
  const int budgetMs = 1000 + static_cast<int>(count / 5);
  while (p->bytesToWrite() > 0) {
    // The budget is per wait, not for the whole write; the loop ends at the first wait that times
    // out.
    if (!p->waitForBytesWritten(budgetMs)) break;
  }
  if (p->bytesToWrite() > 0 || portStatus(p) != FT_OK) {
    // Reports what left the buffer before the failure: 100 accepted with 30 still pending gives
    // 70.
    bytesWritten = static_cast<std::uint32_t>(n - p->bytesToWrite());
    return FT_IO_ERROR;
  }
  bytesWritten = static_cast<std::uint32_t>(n);
  return FT_OK;
}

FtStatus SerialFtDriver::purge(FtHandle handle, std::uint32_t mask) {
  QSerialPort* p = port(handle);
  if (!p) return FT_INVALID_HANDLE;
  QSerialPort::Directions directions;
  if (mask & FT_PURGE_RX) {
    // Pulls in what the system already holds first, so the clear also drops bytes that had arrived
    // but were not yet in the port's buffer.
    p->waitForReadyRead(0);
    directions |= QSerialPort::Input;
  }
  if (mask & FT_PURGE_TX) directions |= QSerialPort::Output;
  if (!p->clear(directions)) return portStatus(p) == FT_OK ? FT_IO_ERROR : portStatus(p);
  return FT_OK;
}

FtStatus SerialFtDriver::setBaudRate(FtHandle handle, std::uint32_t baud) {
  QSerialPort* p = port(handle);
  if (!p) return FT_INVALID_HANDLE;
  // Any rate that QSerialPort refuses maps to FT_INVALID_BAUD_RATE.
  return p->setBaudRate(static_cast<qint32>(baud)) ? FT_OK : FT_INVALID_BAUD_RATE;
}

FtStatus SerialFtDriver::setDataCharacteristics(FtHandle handle, std::uint8_t wordLength,
                                                std::uint8_t stopBits, std::uint8_t parity) {
  QSerialPort* p = port(handle);
  if (!p) return FT_INVALID_HANDLE;
  // The bounds keep parity a valid index into kParity and the word length within QSerialPort's 5
  // to 8 data bits.
  if (wordLength < 5 || wordLength > 8 || stopBits > 2 || parity > 4) return FT_INVALID_PARAMETER;
  // Indexed by the D2XX parity code: 0 none, 1 odd, 2 even, 3 mark, 4 space.
  static const QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                QSerialPort::SpaceParity};
  bool ok = p->setDataBits(static_cast<QSerialPort::DataBits>(wordLength)) &&
            p->setStopBits(stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
            p->setParity(kParity[parity]);
  return ok ? FT_OK : FT_INVALID_PARAMETER;
}

// Hands the advice out once and leaves it empty, so the same advice is never attached to two
// failures.
std::string SerialFtDriver::takeFailureAdvice() { return std::exchange(advice_, {}); }

}  // namespace marrowen
