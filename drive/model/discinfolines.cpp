#include "drive/model/discinfolines.h"

namespace scorch {

DiscInfoLine classifyDiscInfoLine(std::string_view line) {
  if (line == kUnitNotReadyLine) return DiscInfoLine::NotReady;
  if (line.empty() || line.find("Initializing") != std::string_view::npos) return DiscInfoLine::Dropped;
  return DiscInfoLine::Shown;
}

}  // namespace scorch
