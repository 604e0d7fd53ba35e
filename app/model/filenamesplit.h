// Splits a file name of the form "NN - Artist - Title.ext" or "Artist - Title.ext" into
// an artist and a title.
#pragma once

#include <string>
#include <string_view>

namespace scorch {

class TVozadZFilename final {
 public:
  void Split(std::string_view path);

  std::string ArtistPart;
  std::string TitlePart;
};

}  // namespace scorch
