#include "disc/model/isrc.h"

namespace scorch {

bool isValidIsrc(std::string_view code) {
  if (code.size() != 12) return false;
  const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < 12; ++i) {
    const char c = code[i];
    if (i < 2 ? !letter(c) : i < 5 ? !(letter(c) || digit(c)) : !digit(c)) return false;
  }
  return true;
}

}  // namespace scorch
