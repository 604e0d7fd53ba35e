#include "readers/lenientutf8.h"

#include <cstdint>

#include "platform/model/text.h"

namespace scorch {

namespace {

bool isContinuation(std::uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// Collects decoded units and writes them out as UTF-8, joining surrogate pairs.
class UnitWriter {
 public:
  explicit UnitWriter(std::string& out) : out_(out) {}
  ~UnitWriter() { flush(); }
  UnitWriter(const UnitWriter&) = delete;
  UnitWriter& operator=(const UnitWriter&) = delete;

  void put(std::uint32_t unit) {
    if (pendingHigh_ != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        appendUtf8(out_, 0x10000u + ((pendingHigh_ - 0xD800u) << 10) + (unit - 0xDC00u));
        pendingHigh_ = 0;
        return;
      }
      flush();
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      pendingHigh_ = unit;
      return;
    }
    appendUtf8(out_, unit);  // lone low surrogates and values past U+10FFFF become U+FFFD
  }

  void flush() {
    if (pendingHigh_ != 0) appendUtf8(out_, 0xFFFD);
    pendingHigh_ = 0;
  }

 private:
  std::string& out_;
  std::uint32_t pendingHigh_ = 0;
};

}  // namespace

std::string decodeLenientUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  UnitWriter writer(out);
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b0 = p[i];
    if (b0 < 0x80) {
      writer.put(b0);
      ++i;
      continue;
    }
    std::size_t length;
    if (b0 >= 0xF0 && b0 <= 0xF7)
      length = 4;
    else if ((b0 & 0x20) == 0)
      length = 2;
    else
      length = 3;
    if (length > n - i) break;  // cut short at the end
    bool broken = false;
    for (std::size_t k = 1; k < length; ++k)
      if (!isContinuation(p[i + k])) broken = true;
    if (broken) break;
    std::uint32_t unit;
    if (length == 2) {
      unit = ((std::uint32_t{b0} & 0x3Fu) << 6) | (p[i + 1] & 0x3Fu);
    } else if (length == 3) {
      unit = (((std::uint32_t{b0} & 0x1Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu)) & 0xFFFFu;
    } else {
      unit = ((std::uint32_t{b0} & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
             (p[i + 3] & 0x3Fu);
    }
    writer.put(unit);
    i += length;
  }
  writer.flush();
  return out;
}

}  // namespace scorch
