#pragma once
// Undo and redo of the player's changes, and the A/B compare slots, over snapshots of the
// fifteen parameter values. Going back to a snapshot sends, for each parameter that
// differs, exactly the value the snapshot holds.
#include <optional>
#include <vector>

#include "core/pedal_settings.h"

namespace marrowen {

// The parameters whose values differ between two snapshots, in block order.
std::vector<ParameterIndex> differences(const ParameterValues& from, const ParameterValues& to);

class EditHistory {
 public:
  // The values went from `before` to `after` by the player's hand. A change that changed
  // nothing is not kept; a new change forgets what was undone.
  void record(const ParameterValues& before, const ParameterValues& after);
  bool canUndo() const { return !done_.empty(); }
  bool canRedo() const { return !undone_.empty(); }
  // The values to go back to (as they were before the last change), or none.
  std::optional<ParameterValues> undo();
  // The values of the change undone last, or none.
  std::optional<ParameterValues> redo();

 private:
  struct Change {
    ParameterValues before;
    ParameterValues after;
  };
  std::vector<Change> done_;
  std::vector<Change> undone_;
};

// Two slots to hear two settings one after the other. A plays at first; B is empty
// until "Copy to B".
class AbSlots {
 public:
  enum class Slot { A, B };
  Slot playing() const { return playing_; }
  bool hasB() const { return b_.has_value(); }
  // B takes the values that play now; A keeps playing.
  void copyToB(const ParameterValues& now);
  // The slot playing keeps `now` (the player may have changed it); the other slot's
  // values are returned to play. None (and nothing changes) while B is empty.
  std::optional<ParameterValues> toggle(const ParameterValues& now);

 private:
  Slot playing_ = Slot::A;
  std::optional<ParameterValues> a_;
  std::optional<ParameterValues> b_;
};

}  // namespace marrowen
