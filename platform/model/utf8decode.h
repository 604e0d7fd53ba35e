// UTF-8 decoding of text read byte for byte from files, to well-formed UTF-8. Two ways:
// stop at the first broken sequence, or replace each broken sequence.
#pragma once

#include <string>
#include <string_view>

namespace scorch {

// Decodes UTF-8 bytes, stopping (and keeping what was decoded before) at the first
// sequence that runs past the end or whose following bytes are not all 0x80-0xBF:
// - a byte below 0x80 is a character of its own;
// - a lead byte 0xF0-0xF7 starts a four-byte sequence, decoded to the code point it names
//   (past U+10FFFF: U+FFFD);
// - any other byte of 0x80 or more starts a two-byte sequence when its bit 0x20 is clear,
//   giving ((lead & 0x1F) << 6) | (next & 0x3F), and a three-byte sequence when it is set,
//   giving ((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F) as one 16-bit
//   unit; the lead's high bits are not checked;
// 16-bit units that form a surrogate pair become the character they encode; a lone
// surrogate becomes U+FFFD.
std::string decodeUtf8UntilBroken(std::string_view bytes);

// Standard UTF-8 decoding: each malformed or overlong sequence, surrogate or value past
// U+10FFFF becomes one U+FFFD, and decoding goes on after it.
std::string decodeUtf8Replacing(std::string_view bytes);

}  // namespace scorch
