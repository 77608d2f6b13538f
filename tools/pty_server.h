#pragma once
// Serves an emulated device on a pseudo-terminal: bytes written to the terminal's slave
// side reach the device, and what the device sends comes back out of it, so the serial
// back end can be run against the emulated pedal.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pedal/wire_device.h"

namespace marrowen::tools {

class PtyServer {
 public:
  explicit PtyServer(pedal::WireDevice& device) : device_(device) {}
  ~PtyServer() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Creates the terminal in raw mode. Returns false with a reason in `error`.
  bool open(std::string& error) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
      return false;
    }
    char name[256] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
      error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
      return false;
    }
    slavePath_ = name;
    // Keep the slave side open ourselves, so the master does not hang up between clients.
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
      error = std::string("cannot open ") + name + ": " + std::strerror(errno);
      return false;
    }
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  const std::string& slavePath() const { return slavePath_; }

  // Moves bytes both ways once, waiting at most timeoutMs for bytes from the client.
  void pump(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
      std::uint8_t in[4096];
      const ssize_t n = ::read(master_, in, sizeof in);
      if (n > 0) device_.hostWrite(in, static_cast<std::size_t>(n));
    }
    const std::size_t queued = device_.hostQueued();
    if (queued == 0) return;
    std::vector<std::uint8_t> out(queued);
    out.resize(device_.hostRead(out.data(), out.size()));
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(master_, out.data() + done, out.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        return;
      } else {
        pollfd w{master_, POLLOUT, 0};
        ::poll(&w, 1, 10);
      }
    }
  }

  void run(const std::atomic<bool>& stop) {
    while (!stop.load()) pump(1);
  }

 private:
  pedal::WireDevice& device_;
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace marrowen::tools
