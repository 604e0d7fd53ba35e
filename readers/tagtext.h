// Small text rules shared by the tag readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scorch {

// The text without leading and trailing bytes up to 0x20 (blanks, zero bytes, controls).
std::string trimControls(std::string_view s);

// Decimal number of a track text such as "3/12": the part before the first "/"; 0 when
// that is not a number that fits a 32-bit integer. The caller keeps the low bits.
std::uint32_t trackNumberOf(const std::string& text);

}  // namespace scorch
