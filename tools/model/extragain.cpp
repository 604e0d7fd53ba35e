#include "tools/model/extragain.h"

#include <charconv>
#include <cmath>
#include <string>

namespace scorch {

bool parseDecibels(std::string_view given, double& value) {
  std::string text(given);
  for (char& c : text)
    if (c == ',') c = '.';
  std::size_t start = 0;
  if (!text.empty() && text[0] == '+') start = 1;
  if (start >= text.size()) return false;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  // Only digits, one point and a leading minus: no exponents, "inf" or "nan".
  for (const char* p = first; p != last; ++p)
    if (!((*p >= '0' && *p <= '9') || *p == '.' || (*p == '-' && p == first))) return false;
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  return ec == std::errc() && end == last && std::isfinite(value);
}

bool isExtraGainText(std::string_view text) {
  double value = 0;
  return parseDecibels(text, value) && value >= kLowestExtraGainDb && value <= kHighestExtraGainDb;
}

bool isTruePeakCeilingText(std::string_view text) {
  double value = 0;
  return parseDecibels(text, value) && value >= kLowestTruePeakCeilingDb && value <= kHighestTruePeakCeilingDb;
}

}  // namespace scorch
