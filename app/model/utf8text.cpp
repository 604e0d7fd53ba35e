#include "app/model/utf8text.h"

#include <cstdint>

#include "platform/model/text.h"

namespace scorch {

namespace {

bool isContinuation(std::uint8_t b) { return b >= 0x80 && b <= 0xBF; }

bool isHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string DecodeUtf8Text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = bytes.size();
  // A high surrogate waits here for the low one that may follow it.
  std::uint32_t pendingHigh = 0;
  const auto put = [&](std::uint32_t unit) {
    if (pendingHigh != 0) {
      if (isLowSurrogate(unit)) {
        appendUtf8(out, 0x10000u + ((pendingHigh - 0xD800u) << 10) + (unit - 0xDC00u));
        pendingHigh = 0;
        return;
      }
      appendUtf8(out, 0xFFFD);
      pendingHigh = 0;
    }
    if (isHighSurrogate(unit)) {
      pendingHigh = unit;
      return;
    }
    appendUtf8(out, unit);  // a lone low surrogate or a value past U+10FFFF becomes U+FFFD
  };

  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t lead = p[i];
    if (lead < 0x80) {
      put(lead);
      ++i;
      continue;
    }
    std::size_t length;
    if (lead >= 0xF0 && lead <= 0xF7)
      length = 4;
    else if ((lead & 0x20) == 0)
      length = 2;
    else
      length = 3;
    if (length > n - i) break;  // cut off by the end of the text
    bool inRange = true;
    for (std::size_t k = 1; k < length; ++k) inRange = inRange && isContinuation(p[i + k]);
    if (!inRange) break;
    std::uint32_t code;
    if (length == 2) {
      code = ((std::uint32_t{lead} & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
    } else if (length == 3) {
      code = (((std::uint32_t{lead} & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu)) & 0xFFFFu;
    } else {
      code = ((std::uint32_t{lead} & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
             (p[i + 3] & 0x3Fu);
    }
    put(code);
    i += length;
  }
  if (pendingHigh != 0) appendUtf8(out, 0xFFFD);
  return out;
}

}  // namespace scorch
