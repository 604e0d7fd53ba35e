/*
 * Cuts a path's base name at no more than its first two " - " separators.
 */
#include "readers/filenamesplit.h"

#include "platform/model/paths.h"

namespace scorch {

void FileNameParts::split(std::string_view path) {
  const std::string name = baseNameOf(path);
  static constexpr std::string_view kSep = " - ";
  const std::size_t a = name.find(kSep);
  const std::size_t b = a == std::string::npos ? std::string::npos : name.find(kSep, a + kSep.size());
  // With two separators the leading part is dropped: "01 - A - B - C" gives artist "A" and title
  // "B - C".
  if (a != std::string::npos && b != std::string::npos) {
    artist = name.substr(a + kSep.size(), b - a - kSep.size());
    title = name.substr(b + kSep.size());
  } else if (a != std::string::npos) {
    artist = name.substr(0, a);
    title = name.substr(a + kSep.size());
  } else {
    artist.clear();
    title = name;
  }
}

}  // namespace scorch
