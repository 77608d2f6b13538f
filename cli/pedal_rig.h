#pragma once
// One bridge's link, built as the editor builds it (driver, host, transport, link,
// session, connection), for use on one thread. Opening it connects to the pedal's
// application or, for a firmware upgrade, greets its bootloader.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/connection.h"
#include "link/ft_driver.h"
#include "link/pedal_link.h"
#include "link/pedal_session.h"
#include "link/qt/qt_host.h"
#include "link/transport.h"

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
  // What the connection told the user when open() failed, as one text.
  const std::string& failure() const { return failure_; }

  PedalSession& session() { return session_; }
  PedalLink& link() { return link_; }
  QtHost& host() { return host_; }

 private:
  // The connection's view: a terminal has no controls to enable; it keeps the messages
  // and whether the bootloader answered.
  class View final : public ConnectionView {
   public:
    std::string deviceLabel() override { return label; }
    void setDeviceLabel(const std::string& text) override { label = text; }
    void appendToSerialMenu(const std::string&) override {}
    void setEnabled(LinkControl control, bool enabled) override {
      if (control == LinkControl::menuStartFirmwareUpgrade) bootloaderReady = enabled;
    }
    void setPanelEnabled(bool) override {}
    void showMessage(const std::string& text) override { messages.push_back(text); }

    std::string label;
    bool bootloaderReady = false;
    std::vector<std::string> messages;
  };

  std::shared_ptr<FtDriver> driver_;
  QtHost host_;
  Transport transport_;
  PedalLink link_;
  PedalSession session_;
  View view_;
  Connection connection_;
  std::string failure_;
};

}  // namespace marrowen::cli
