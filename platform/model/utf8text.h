// Strict-stop UTF-8 decoding for texts the program reads byte for byte from files (FLAC
// comment entries, MP4 metadata items, playlist titles).
#pragma once

#include <string>
#include <string_view>

namespace scorch {

// Decodes UTF-8 bytes and returns the text as well-formed UTF-8:
// - a byte below 0x80 is a character of its own;
// - a lead byte 0xF0-0xF7 starts a four-byte sequence, decoded to the code point it names
//   (past U+10FFFF: U+FFFD);
// - any other byte of 0x80 or more starts a two-byte sequence when its bit 0x20 is clear,
//   giving ((lead & 0x1F) << 6) | (next & 0x3F), and a three-byte sequence when it is set,
//   giving ((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F) as one 16-bit
//   unit;
// - every byte after the lead must be 0x80-0xBF; decoding stops, keeping what was decoded
//   before it, at the first sequence that is cut off by the end or has a byte out of range.
// Two 16-bit units that form a surrogate pair become the character they encode; a lone
// surrogate becomes U+FFFD.
std::string decodeUtf8Text(std::string_view bytes);

}  // namespace scorch
