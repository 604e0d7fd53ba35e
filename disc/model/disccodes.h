// The two identifying codes a disc carries: the catalog number of the disc and the ISRC of
// each track. cdrdao refuses a TOC file with a malformed one, after the tracks are decoded,
// so a code is checked where it comes in and only valid ones are written.
#pragma once

#include <string_view>

namespace scorch {

// A catalog number (UPC/EAN) is exactly 13 digits.
bool isValidCatalog(std::string_view catalog);

// An ISRC as "CCOOOYYSSSSS": five letters (upper case) or digits for the country and
// the owner, then seven digits for the year and the recording.
bool isValidIsrc(std::string_view isrc);

}  // namespace scorch
