// The additional-gain texts of the ReplayGain page: decibels with one decimal, kept in step
// with up-down arrows that count tenths of a decibel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scorch {

// "0.5", "3.5", "12.0", "-0.5", "-12.0" for 5, 35, 120, -5, -120; "" outside -120..120.
std::string gainText(std::int32_t tenths);

// "3.5" gives 35, "3" gives 30, "", "-", "." and "-." give 0. Throws ConversionError
// ("'TEXT' is not a valid integer value") for text that is not a number.
std::int32_t gainTenths(std::string_view text);

}  // namespace scorch
