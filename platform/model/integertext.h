// Strict reading of decimal integers from text.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace scorch {

// An optional "+" or "-", then one or more digits 0-9 and nothing else (no blanks), whose
// value fits in 32 signed bits; nullopt for anything else. Each caller words its own
// error.
std::optional<std::int32_t> parseInt32(std::string_view text);

// A text that does not hold the number it should.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// parseInt32, or ConversionError("'TEXT' is not a valid integer value").
std::int32_t strToInt(std::string_view text);

}  // namespace scorch
