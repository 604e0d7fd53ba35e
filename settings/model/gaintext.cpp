/*
 * Converts between whole tenths of a decibel and the decimal text that shows them, with integer
 * arithmetic throughout, so neither direction rounds.
 */
#include "settings/model/gaintext.h"

#include <limits>

#include "disc/model/timetext.h"

namespace scorch {

std::string gainText(std::int32_t n) {
  if (n >= 0 && n <= 9) return "0." + std::to_string(n);
  if (n >= 10 && n <= 120) return std::to_string(n / 10) + "." + std::to_string(n % 10);
  // Integer division loses the sign here, as -5 / 10 is 0, so these nine values get theirs written
  // out; -15 below gives -1 and 5, "-1.5".
  if (n >= -9 && n <= -1) return "-0." + std::to_string(-n);
  if (n >= -120 && n <= -10) return std::to_string(n / 10) + "." + std::to_string((-n) % 10);
  return {};
}

std::int32_t gainTenths(std::string_view text) {
  // Texts on the way to a number count as nothing yet, so typing "-.5" raises no error at
  // its second key.
  if (text.empty() || text == "-" || text == "." || text == "-.") return 0;
  const std::size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    std::string digits(text.substr(0, dot));
    digits += text.substr(dot + 1);
    return strToInt(digits);
  }
  const std::int64_t decibels = strToInt(text);
  // The product is made in 64 bits, so one that does not fit 32 bits is caught by the check
  // instead of wrapping.
  const std::int64_t tenths = decibels * 10;
  if (tenths > std::numeric_limits<std::int32_t>::max() || tenths < std::numeric_limits<std::int32_t>::min())
    throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
  return static_cast<std::int32_t>(tenths);
}

}  // namespace scorch
