#include "cli/pedal_rig.h"

#include <algorithm>

namespace marrowen::cli {

PedalRig::PedalRig(std::shared_ptr<FtDriver> driver, const RigOptions& options)
    : driver_(std::move(driver)),
      transport_(*driver_, host_),
      link_(transport_, host_),
      session_(transport_, link_, host_),
      connection_(transport_, link_, host_, view_) {
  host_.setLog(options.log);
  transport_.initLinkSettings();
  if (options.replyLimitMs) {
    link_.applicationReplyLimitMs = *options.replyLimitMs;
    link_.bootloaderReplyLimitMs = *options.replyLimitMs;
    // A longer wait than the default also lengthens each bootloader step's budget.
    BootloaderBudgets budgets;
    budgets.commandMs = std::max(budgets.commandMs, *options.replyLimitMs);
    budgets.blockWriteMs = std::max(budgets.blockWriteMs, *options.replyLimitMs);
    session_.setBootloaderBudgets(budgets);
  }
}

PedalRig::~PedalRig() {
  if (connection_.isOpen()) connection_.menuDisconnectClick();
  host_.setLog({});
}

bool PedalRig::open(const std::string& serial, bool bootloader) {
  view_.messages.clear();
  view_.bootloaderReady = false;
  link_.bootloaderMode = bootloader;
  connection_.serialNumber = serial;
  const bool opened = connection_.connectDevice();
  const bool ready = opened && (!bootloader || view_.bootloaderReady);
  failure_.clear();
  if (ready) return true;
  // The connection's own texts (a driver failure, a silent bootloader), in order; the
  // greeting's success line cannot be among them.
  for (const std::string& message : view_.messages) {
    if (!failure_.empty()) failure_ += " ";
    failure_ += message;
  }
  if (failure_.empty()) failure_ = "The bridge " + serial + " could not be opened.";
  return false;
}

}  // namespace marrowen::cli
