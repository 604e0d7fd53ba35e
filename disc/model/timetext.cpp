#include "disc/model/timetext.h"


namespace scorch {

std::string TwoDigits(std::int32_t n) {
  std::string s = std::to_string(n);
  return n >= 0 && n < 10 ? "0" + s : s;
}

std::string SecsToTime(std::int32_t secs) { return TwoDigits(secs / 60) + ":" + TwoDigits(secs % 60); }

std::string FramesToTime(std::int32_t frames) {
  const std::int32_t minutes = frames / 4500;
  const std::int32_t seconds = frames / kFramesPerSecond - minutes * 60;
  return TwoDigits(minutes) + ":" + TwoDigits(seconds) + ":" + TwoDigits(frames % kFramesPerSecond);
}

namespace {
std::int32_t field(std::string_view text, std::size_t pos) {
  return StrToInt(pos < text.size() ? text.substr(pos, 2) : std::string_view());
}
}  // namespace

std::int32_t TimeToSecs(std::string_view text) { return field(text, 0) * 60 + field(text, 3); }

std::int32_t TimeToFrames(std::string_view text) {
  return field(text, 0) * 4500 + field(text, 3) * kFramesPerSecond + field(text, 6);
}

}  // namespace scorch
