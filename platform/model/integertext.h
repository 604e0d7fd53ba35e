// Strict reading of decimal integers from text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scorch {

// An optional "+" or "-", then one or more digits 0-9 and nothing else (no blanks), whose
// value fits in 32 signed bits; nullopt for anything else. Each caller words its own
// error.
std::optional<std::int32_t> parseInt32(std::string_view text);

}  // namespace scorch
