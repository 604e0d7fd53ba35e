// Which lines of cdrdao's disk-info output the disc information shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scorch {

// What cdrdao repeats while the drive has no disc ready; the first one ends the command.
inline constexpr std::string_view kUnitNotReadyLine = "WARNING: Unit not ready, still trying...";

enum class DiscInfoLine {
  Shown,     // a line of the report
  Dropped,   // an empty line or one about initializing
  NotReady,  // the drive is not ready: stop the command and say so
};

DiscInfoLine classifyDiscInfoLine(std::string_view line);

// What disk-info tells about the room on the disc in the writer.
struct DiscRoom {
  std::optional<std::uint64_t> totalBlocks;      // "Total Capacity       : 79:59:74 (359849 blocks, ...)"
  std::optional<std::uint64_t> remainingBlocks;  // "Remaining Capacity   : ..." (an appendable disc only)
  std::optional<bool> empty;                     // "CD-R empty           : yes"
  // The blocks a write can fill: what remains on an appendable disc, all of an empty one;
  // nothing when the report does not tell.
  std::optional<std::uint64_t> writableBlocks() const;
};

// Takes one line of disk-info's report into `room`.
void readDiscRoomLine(std::string_view line, DiscRoom& room);
// The whole seconds of audio that still fit on the disc, from a disk-info line such as
// "Remaining Capacity : 79:59:74 (359849 blocks, 702/703 MB)"; nothing for other lines.
std::optional<int> remainingCapacitySeconds(std::string_view line);

}  // namespace scorch
