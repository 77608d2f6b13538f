#pragma once
// One bridge's link for the terminal program: its driver, a host over Qt's event loop
// and the link composition the editor uses too, for use on one thread. Opening it
// connects to the pedal's application or, for a firmware upgrade, greets its bootloader.
#include <memory>
#include <optional>
#include <string>

#include "link/ft_driver.h"
#include "link/pedal_stack.h"
#include "link/qt/qt_host.h"

namespace marrowen::cli {

struct RigOptions {
  // Debug log lines; none drops them.
  QtHost::LogSink log;
  // The wait for the pedal's first answer byte; none keeps the link's limits.
  std::optional<int> replyLimitMs;
};

class PedalRig {
 public:
  PedalRig(std::shared_ptr<FtDriver> driver, const RigOptions& options);
  ~PedalRig();
  PedalRig(const PedalRig&) = delete;
  PedalRig& operator=(const PedalRig&) = delete;

  // Opens the bridge of `serial`; in bootloader mode the bootloader must answer its sync
  // byte. False with the reason in failure().
  bool open(const std::string& serial, bool bootloader);
  // Why open() failed, as one text.
  const std::string& failure() const { return failure_; }

  PedalSession& session() { return stack_.session; }
  PedalLink& link() { return stack_.link; }
  QtHost& host() { return host_; }

 private:
  std::shared_ptr<FtDriver> driver_;
  QtHost host_;
  PedalStack stack_;
  std::string failure_;
};

}  // namespace marrowen::cli
