#include "drive/model/discinfolines.h"

namespace scorch {

DiscInfoLine classifyDiscInfoLine(std::string_view line) {
  if (line == kUnitNotReadyLine) return DiscInfoLine::NotReady;
  if (line.empty() || line.find("Initializing") != std::string_view::npos) return DiscInfoLine::Dropped;
  return DiscInfoLine::Shown;
}

std::optional<int> remainingCapacitySeconds(std::string_view line) {
  constexpr std::string_view kKey = "Remaining Capacity";
  if (line.substr(0, kKey.size()) != kKey) return std::nullopt;
  std::string_view rest = line.substr(kKey.size());
  const auto colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  rest = rest.substr(colon + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // mm:ss:ff, each part digits only.
  int parts[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    std::size_t digits = 0;
    while (digits < rest.size() && digits < 4 && rest[digits] >= '0' && rest[digits] <= '9') {
      parts[i] = parts[i] * 10 + (rest[digits] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    rest.remove_prefix(digits);
    if (i < 2) {
      if (rest.empty() || rest.front() != ':') return std::nullopt;
      rest.remove_prefix(1);
    }
  }
  if (parts[1] > 59 || parts[2] > 74) return std::nullopt;
  return parts[0] * 60 + parts[1];
}

}  // namespace scorch
