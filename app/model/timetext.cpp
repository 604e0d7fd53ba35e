#include "app/model/timetext.h"

#include <limits>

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

std::int32_t StrToInt(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9')
      throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    value = value * 10 + (c - '0');
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
      throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
  }
  value = negative ? -value : value;
  if (value > std::numeric_limits<std::int32_t>::max())
    throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
  return static_cast<std::int32_t>(value);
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
