#include "disc/model/disccodes.h"

namespace scorch {

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }
bool upperOrDigit(char c) { return digit(c) || (c >= 'A' && c <= 'Z'); }
}  // namespace

bool isValidCatalog(std::string_view catalog) {
  if (catalog.size() != 13) return false;
  for (const char c : catalog)
    if (!digit(c)) return false;
  return true;
}

bool isValidIsrc(std::string_view isrc) {
  if (isrc.size() != 12) return false;
  for (std::size_t i = 0; i < 5; ++i)
    if (!upperOrDigit(isrc[i])) return false;
  for (std::size_t i = 5; i < 12; ++i)
    if (!digit(isrc[i])) return false;
  return true;
}

}  // namespace scorch
