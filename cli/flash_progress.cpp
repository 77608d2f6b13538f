/*
 * Shows the progress of one or several pedals' upgrades, fed from worker threads. phase, block and
 * finished each take the mutex and update that pedal's slot. On a terminal they redraw one line
 * built by line() from every slot; elsewhere they print plain lines. close ends the terminal line
 * once the workers are done.
 */
#include "cli/flash_progress.h"

#include <algorithm>

namespace marrowen::cli {

namespace {
constexpr int kBarWidth = 24;

// Integer percent, rounded down; a maximum of 0 gives 0. For example, 37 of 150 gives 24.
int percentOf(int value, int maximum) { return maximum > 0 ? value * 100 / maximum : 0; }
}  // namespace

FlashProgress::FlashProgress(Terminal& terminal, std::vector<std::string> serials, std::string image)
    : terminal_(terminal), serials_(std::move(serials)), image_(std::move(image)), pedals_(serials_.size()) {}

std::int64_t FlashProgress::nowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

void FlashProgress::phase(std::size_t slot, std::string name) {
  std::lock_guard lock(mutex_);
  Pedal& p = pedals_.at(slot);
  // The whole slot is reset, including tenths, the estimate and finished, so each phase counts and
  // estimates from zero.
  p = Pedal{};
  p.phase = std::move(name);
  if (terminal_.outIsTerminal()) {
    // line() reads every slot, and it is called here with the mutex still held.
    terminal_.progress(line());
    return;
  }
  terminal_.print(serials_[slot] + ": " + image_ + " " + p.phase);
}

void FlashProgress::block(std::size_t slot, int value, int maximum) {
  std::lock_guard lock(mutex_);
  Pedal& p = pedals_.at(slot);
  p.value = value;
  p.maximum = maximum;
  // At value == maximum the time left is 0, which line() does not show. Otherwise the estimate is
  // given the start time of this block.
  p.secondsLeft = value < maximum ? p.estimate.stepStarts(value, maximum, nowMs()) : std::optional<int>(0);
  if (terminal_.outIsTerminal()) {
    terminal_.progress(line());
    return;
  }
  // Plain output prints one line for each tenth crossed. A jump from 0 to 35% prints 10%, 20% and
  // 30%.
  const int tenths = percentOf(value, maximum) / 10;
  for (; p.tenths < tenths; ++p.tenths)
    terminal_.print(serials_[slot] + ": " + image_ + " " + p.phase + " " + std::to_string((p.tenths + 1) * 10) + "%");
}

void FlashProgress::finished(std::size_t slot) {
  std::lock_guard lock(mutex_);
  pedals_.at(slot).finished = true;
}

void FlashProgress::close() { terminal_.endProgress(); }

std::string FlashProgress::line() const {
  std::string text = image_;
  if (pedals_.size() == 1) {
    const Pedal& p = pedals_.front();
    if (!p.phase.empty()) text += " " + p.phase;
    if (p.maximum == 0) return text + "...";  // the erase: no blocks to count
    // For example, 60 of 240 blocks fills 6 of the 24 cells with '#' and leaves 18 as '.'.
    const int filled = p.maximum > 0 ? p.value * kBarWidth / p.maximum : 0;
    text += " [" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] ";
    text += std::to_string(percentOf(p.value, p.maximum)) + "%";
    if (p.value < p.maximum) text += "  block " + std::to_string(p.value + 1) + " of " + std::to_string(p.maximum);
  } else {
    for (std::size_t i = 0; i < pedals_.size(); ++i)
      text += "  " + serials_[i] + " " + std::to_string(percentOf(pedals_[i].value, pedals_[i].maximum)) + "%";
  }
  // The slowest pedal still writing decides the time left.
  std::optional<int> left;
  for (const Pedal& p : pedals_)
    if (!p.finished && p.secondsLeft) left = std::max(left.value_or(0), *p.secondsLeft);
  // A phase that has ended has no time left to show.
  if (left && *left > 0) text += ", about " + std::to_string(*left) + " s left";
  return text;
}

}  // namespace marrowen::cli
