// The additional gain the wavegain tool takes (-g) and its true-peak ceiling (-c): decimal
// numbers of decibels within the ranges the tool allows. The settings and the burn's checks
// hold a setting to the same rules.
#pragma once

#include <string_view>

namespace scorch {

constexpr double kLowestExtraGainDb = -20.0;
constexpr double kHighestExtraGainDb = 12.0;
constexpr double kLowestTruePeakCeilingDb = -20.0;
constexpr double kHighestTruePeakCeilingDb = 0.0;
constexpr double kDefaultTruePeakCeilingDb = -1.0;

// A decimal number such as "2.5", "-3.0", "+1", "2,5" (no exponent, "inf" or "nan"), into
// `value`; false for any other text.
bool parseDecibels(std::string_view text, double& value);

// A number parseDecibels takes that lies within the tool's range.
bool isExtraGainText(std::string_view text);
// A number parseDecibels takes that lies within the ceiling's range.
bool isTruePeakCeilingText(std::string_view text);

}  // namespace scorch
