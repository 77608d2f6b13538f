/*
 * Owns one bridge's driver, host and link stack, and turns an open attempt into a yes or no with
 * the reasons joined into one text.
 */
#include "cli/pedal_rig.h"

namespace marrowen::cli {

// stack_ takes the driver and host by reference; they are declared before it, so both exist when
// it is built.
PedalRig::PedalRig(std::shared_ptr<FtDriver> driver, const RigOptions& options)
    : driver_(std::move(driver)), stack_(*driver_, host_) {
  host_.setLog(options.log);
  if (options.replyLimitMs) stack_.setReplyLimit(*options.replyLimitMs);
}

PedalRig::~PedalRig() {
  if (stack_.connection.isOpen()) stack_.connection.close();
  host_.setLog({});
}

bool PedalRig::open(const std::string& serial, bool bootloader) {
  const OpenResult opened = stack_.connection.open(serial, bootloader ? OpenMode::Bootloader : OpenMode::Application);
  failure_.clear();
  // An application open needs only opened; a bootloader open also needs the bootloader's greeting.
  if (opened.opened && (!bootloader || opened.greeted)) return true;
  std::vector<std::string> problems = opened.problems;
  if (bootloader && !opened.cancelled) problems.push_back("Connection to bootloader failed");
  for (const std::string& problem : problems) {
    if (problem.empty()) continue;
    if (!failure_.empty()) failure_ += " ";
    failure_ += problem;
  }
  // Used when no non-empty problem was reported.
  if (failure_.empty()) failure_ = "The bridge " + serial + " could not be opened.";
  return false;
}

}  // namespace marrowen::cli
