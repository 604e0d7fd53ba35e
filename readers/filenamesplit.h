// Splits a file name of the form "NN - Artist - Title.ext" or "Artist - Title.ext" into
// an artist and a title.
#pragma once

#include <string>
#include <string_view>

namespace scorch {

class FileNameParts final {
 public:
  void split(std::string_view path);

  std::string artist;
  std::string title;
};

}  // namespace scorch
