// The forgiving UTF-8 decoding used for the texts of Ogg Vorbis comments and APE tags
// version 2: it never rejects a text, it keeps what it could decode up to the first
// sequence that is cut short or broken.
#pragma once

#include <string>
#include <string_view>

namespace scorch {

// Decodes UTF-8 bytes leniently and returns the text as (well-formed) UTF-8:
// - a byte below 0x80 is a character of its own;
// - a lead byte 0xF0-0xF7 starts a four-byte sequence, decoded to the code point it names
//   (past U+10FFFF: U+FFFD);
// - any other byte of 0x80 or more starts a two-byte sequence when its bit 0x20 is clear
//   and a three-byte sequence when it is set; the lead byte's high bits are not checked,
//   and a three-byte sequence gives one 16-bit unit;
// - decoding stops, dropping the rest, at a sequence that runs past the end or whose
//   following bytes are not all 0x80-0xBF.
// 16-bit units that form a surrogate pair become the character they encode; a lone
// surrogate becomes U+FFFD.
std::string decodeLenientUtf8(std::string_view bytes);

}  // namespace scorch
