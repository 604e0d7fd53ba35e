// Small text rules shared by the tag readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scorch {

// The text of a tag that declares UTF-8 (Vorbis comments, APE tags of version 2, ID3v2
// frames of encoding 3, MP4 items), as of every 8-bit text: UTF-8 when the bytes are valid
// UTF-8, else Windows-1252, which is what a tagger that wrote Latin-1 meant.
std::string declaredUtf8Text(std::string_view bytes);

// The text without leading and trailing bytes up to 0x20 (blanks, zero bytes, controls).
std::string trimControls(std::string_view s);

// Decimal number of a track text such as "3/12": the part before the first "/"; 0 when
// that is not a number that fits a 32-bit integer. The caller keeps the low bits.
std::uint32_t trackNumberOf(const std::string& text);

}  // namespace scorch
