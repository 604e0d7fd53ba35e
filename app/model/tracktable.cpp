#include "app/model/tracktable.h"

namespace scorch {

bool TTrackRecord::isEmpty() const { return *this == TTrackRecord{}; }

void TrackTable::reset() {
  for (auto& entry : entries_) entry = TTrackRecord{};
  TrackCount = 0;
}

}  // namespace scorch
