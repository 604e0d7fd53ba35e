#include "burn/model/writeprogress.h"

#include <algorithm>

#include "app/model/timetext.h"

namespace scorch {

namespace {
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
}  // namespace

bool isWriteBannerLine(std::string_view line) {
  for (const std::string_view phrase : {"Cdrdao version", "SCSI interface library", "Paranoia DAE library",
                                         "Using libscg version", "Using driver:", "Process can be aborted",
                                         "Check http://cdrdao.sourceforge.net", "Check https://cdrdao.sourceforge.net"})
    if (contains(line, phrase)) return true;
  return false;
}

bool isShownWriteLine(std::string_view line) { return !line.empty() && !isWriteBannerLine(line); }

// A simulated write ("cdrdao simulate") announces itself as "Starting write simulation at
// speed N...", and its estimate counts the same way.
bool isWriteSpeedLine(std::string_view line) {
  return contains(line, "Starting write at speed") || contains(line, "Starting write simulation at speed");
}

std::string writeSpeedField(std::string_view line) {
  std::string field;
  if (line.size() < 5) return field;
  for (const char c : line.substr(line.size() - 5, 2))
    if (c != ' ') field.push_back(c);
  return field;
}

std::optional<int> parseWriteSpeed(std::string_view line) {
  const std::string digits = writeSpeedField(line);
  if (digits.empty()) return std::nullopt;
  int speed = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    speed = speed * 10 + (c - '0');
  }
  if (speed == 0) return std::nullopt;
  return speed;
}

int estimateSeconds(int discSeconds, int speed) { return (discSeconds + 180) / std::max(speed, 1) + 16; }

int progressPercent(int position, int maximum) {
  if (maximum <= 0) return 0;
  return static_cast<int>(static_cast<long long>(position) * 100 / maximum);
}

ProgressTick progressTick(int elapsedSeconds, int estimate) {
  ProgressTick tick;
  tick.stopTimer = elapsedSeconds >= estimate;
  tick.position = elapsedSeconds;
  tick.percent = progressPercent(tick.position, estimate);
  tick.estimated = SecsToTime(estimate);
  tick.elapsed = SecsToTime(elapsedSeconds);
  tick.remaining = SecsToTime(estimate - elapsedSeconds);
  const std::string percent = std::to_string(tick.percent) + "%";
  tick.applicationTitle = "Scorch - " + percent;
  tick.captionSuffix = " - " + percent;
  return tick;
}

}  // namespace scorch
