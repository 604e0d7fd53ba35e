#include "drive/model/discinfolines.h"

namespace scorch {

DiscInfoLine classifyDiscInfoLine(std::string_view line) {
  if (line == kUnitNotReadyLine) return DiscInfoLine::NotReady;
  if (line.empty() || line.find("Initializing") != std::string_view::npos) return DiscInfoLine::Dropped;
  return DiscInfoLine::Shown;
}

namespace {

// The field after "NAME" and the colon, or nothing when the line is another one.
std::optional<std::string_view> fieldOf(std::string_view line, std::string_view name) {
  if (line.substr(0, name.size()) != name) return std::nullopt;
  std::string_view rest = line.substr(name.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty() || rest.front() != ':') return std::nullopt;
  rest.remove_prefix(1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return rest;
}

// "79:59:74 (359849 blocks, 702/807 MB)" -> 359849
std::optional<std::uint64_t> blocksOf(std::string_view field) {
  const std::size_t open = field.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  std::uint64_t blocks = 0;
  std::size_t i = open + 1;
  const std::size_t first = i;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9' && i - first < 12)
    blocks = blocks * 10 + static_cast<std::uint64_t>(field[i++] - '0');
  if (i == first || field.substr(i, 7) != " blocks") return std::nullopt;
  return blocks;
}

}  // namespace

std::optional<std::uint64_t> DiscRoom::writableBlocks() const {
  if (remainingBlocks) return remainingBlocks;
  if (empty && *empty) return totalBlocks;
  return std::nullopt;
}

void readDiscRoomLine(std::string_view line, DiscRoom& room) {
  if (const auto field = fieldOf(line, "Total Capacity")) room.totalBlocks = blocksOf(*field);
  if (const auto field = fieldOf(line, "Remaining Capacity")) room.remainingBlocks = blocksOf(*field);
  if (const auto field = fieldOf(line, "CD-R empty")) room.empty = field->substr(0, 3) == "yes";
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
