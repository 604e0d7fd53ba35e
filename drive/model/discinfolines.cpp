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

}  // namespace scorch
