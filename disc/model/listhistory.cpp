#include "disc/model/listhistory.h"

#include <utility>

namespace scorch {

void ListHistory::record(Disc::Contents before, const Disc& disc, const std::string& mergeKey) {
  if (before == disc.contents()) return;
  redo_.clear();
  const bool joins = !mergeKey.empty() && mergeKey == mergeKey_ && !undo_.empty();
  mergeKey_ = mergeKey;
  // A joined step keeps the state from before its first edit.
  if (joins) return;
  undo_.push_back(std::move(before));
  if (undo_.size() > kMostSteps) undo_.erase(undo_.begin());
}

bool ListHistory::undo(Disc& disc) {
  if (undo_.empty()) return false;
  mergeKey_.clear();
  redo_.push_back(disc.contents());
  Disc::Contents back = std::move(undo_.back());
  undo_.pop_back();
  disc.restore(std::move(back));
  return true;
}

bool ListHistory::redo(Disc& disc) {
  if (redo_.empty()) return false;
  mergeKey_.clear();
  undo_.push_back(disc.contents());
  Disc::Contents forward = std::move(redo_.back());
  redo_.pop_back();
  disc.restore(std::move(forward));
  return true;
}

void ListHistory::clear() {
  undo_.clear();
  redo_.clear();
  mergeKey_.clear();
}

}  // namespace scorch
