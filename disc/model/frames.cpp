#include "disc/model/frames.h"

#include "disc/model/timetext.h"

namespace scorch {

Frames Frames::fromText(std::string_view text) { return Frames(timeToFrames(text)); }

std::string Frames::text() const { return framesToTime(count_); }

}  // namespace scorch
