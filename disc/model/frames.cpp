#include "disc/model/frames.h"

#include "disc/model/timetext.h"

namespace scorch {

Frames Frames::fromText(std::string_view text) { return Frames(TimeToFrames(text)); }

std::string Frames::text() const { return FramesToTime(count_); }

}  // namespace scorch
