// The International Standard Recording Code a track carries on the disc.
#pragma once

#include <string_view>

namespace scorch {

// True for a code of 12 characters: two letters (the country), three letters or digits (the
// registrant), then seven digits (the year and the recording). Letters in upper case.
bool isValidIsrc(std::string_view code);

}  // namespace scorch
