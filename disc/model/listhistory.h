// Undo and redo of the user's edits of the list: each step keeps the list's contents as they
// were before it (Disc::Contents), so Clear, a drop, a move or an edit of a text all go back
// the same way. Consecutive edits of one field (typing a title letter by letter) make one
// step.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "disc/model/disc.h"

namespace scorch {

class ListHistory {
 public:
  // At most this many steps are kept; the oldest go first.
  static constexpr std::size_t kMostSteps = 100;

  // Notes a step: the list was `before` and is now as `disc` holds it. Nothing is noted when
  // the list did not change. A step with the same non-empty `mergeKey` as the last one, with
  // nothing undone since, joins it. Every new step forgets what could be redone.
  void record(Disc::Contents before, const Disc& disc, const std::string& mergeKey = {});
  // Ends the joining of steps: the next edit of the same field is a step of its own.
  void closeStep() { mergeKey_.clear(); }

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  // Sets `disc` back to the state before the last step (after the last undone one); false
  // when there is none.
  bool undo(Disc& disc);
  bool redo(Disc& disc);
  void clear();

 private:
  std::vector<Disc::Contents> undo_;
  std::vector<Disc::Contents> redo_;
  std::string mergeKey_;
};

}  // namespace scorch
