// Feeds arbitrary bytes to the reader of a TOC file's FILE paths (a burn reads the TOC file
// it replaces, which anyone may have edited), and checks that paths written into a TOC file
// read back as the very bytes they were: the input split at NUL bytes gives the paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "burn/model/tocfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& path : scorch::tocFilePaths(bytes))
    if (path.size() > bytes.size()) std::abort();

  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start <= bytes.size()) {
    const std::size_t end = bytes.find('\0', start);
    const std::string_view piece =
        bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!piece.empty()) paths.emplace_back(piece);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  scorch::TocDisc disc;
  for (const std::string& path : paths) {
    scorch::TocTrack track;
    scorch::TocPiece piece;
    piece.wavFile = path;
    track.pieces.push_back(piece);
    disc.tracks.push_back(track);
  }
  if (scorch::tocFilePaths(scorch::tocText(disc)) != paths) std::abort();
  return 0;
}
