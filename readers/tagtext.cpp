#include "readers/tagtext.h"

namespace scorch {

std::string trimControls(std::string_view s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 0x20) --end;
  return std::string(s.substr(begin, end - begin));
}

std::uint32_t trackNumberOf(const std::string& text) {
  const std::string part = trimControls(std::string_view(text).substr(0, text.find('/')));
  std::size_t i = 0;
  bool negative = false;
  if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
  if (i == part.size()) return 0;
  std::uint64_t value = 0;
  for (; i < part.size(); ++i) {
    if (part[i] < '0' || part[i] > '9') return 0;
    value = value * 10 + static_cast<unsigned>(part[i] - '0');
    if (value > 0x80000000u) return 0;
  }
  if (!negative && value > 0x7FFFFFFFu) return 0;
  return negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

}  // namespace scorch
