/*
 * Cleans up the raw bytes of tag values for the tag readers: decoding to UTF-8, trimming, and
 * parsing a track number out of a trimmed part.
 */
#include "readers/tagtext.h"

#include <optional>

#include "platform/model/integertext.h"
#include "platform/model/text.h"

namespace scorch {

std::string declaredUtf8Text(std::string_view bytes) { return legacyToUtf8(bytes); }

std::string trimControls(std::string_view s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 0x20) --end;
  return std::string(s.substr(begin, end - begin));
}

std::uint32_t trackNumberOf(const std::string& text) {
  // Without a "/" find gives npos and the whole text is kept: "7" passes as is.
  const std::string part = trimControls(std::string_view(text).substr(0, text.find('/')));
  const std::optional<std::int32_t> value = parseInt32(part);
  return value ? static_cast<std::uint32_t>(*value) : 0u;
}

}  // namespace scorch
