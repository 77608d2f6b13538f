/*
 * Keeps two stacks of before/after snapshot pairs: undo moves the newest change to undone_ and
 * returns its before, redo moves it back and returns its after. AbSlots swaps two stored
 * snapshots.
 */
#include "core/edit_history.h"

namespace marrowen {

std::vector<ParameterIndex> differences(const ParameterValues& from, const ParameterValues& to) {
  std::vector<ParameterIndex> changed;
  for (std::size_t i = 0; i < from.size(); ++i)
    if (from[i] != to[i]) changed.push_back(static_cast<ParameterIndex>(i));
  return changed;
}

void EditHistory::record(const ParameterValues& before, const ParameterValues& after) {
  if (before == after) return;
  done_.push_back({before, after});
  // After record(A,B) and record(B,C), undo gives B then A and redo gives B; a new record drops
  // the redo entries.
  undone_.clear();
}

std::optional<ParameterValues> EditHistory::undo() {
  if (done_.empty()) return std::nullopt;
  undone_.push_back(done_.back());
  done_.pop_back();
  return undone_.back().before;
}

std::optional<ParameterValues> EditHistory::redo() {
  if (undone_.empty()) return std::nullopt;
  done_.push_back(undone_.back());
  undone_.pop_back();
  return done_.back().after;
}

void AbSlots::copyToB(const ParameterValues& now) { b_ = now; }

std::optional<ParameterValues> AbSlots::toggle(const ParameterValues& now) {
  if (!b_) return std::nullopt;
  if (playing_ == Slot::A) {
    // A is first filled here, on the first toggle, so a_ holds a value whenever B plays.
    a_ = now;
    playing_ = Slot::B;
    return b_;
  }
  b_ = now;
  playing_ = Slot::A;
  return a_;
}

}  // namespace marrowen
