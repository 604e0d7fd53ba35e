// Feeds arbitrary bytes to the FLAC comment scan (as a whole file, metadata blocks walked)
// and to the UTF-8 text decoding, and asks for every value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/model/text.h"
#include "platform/model/utf8text.h"
#include "readers/flaccommentscan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::FlacCommentScan scan;
  const bool loaded = scan.load(source);
  const scorch::Bytes bytes(data, size);
  // Without "fLaC" in front (or behind ID3v2 tags) nothing is found.
  if (loaded && bytes.text(0, 4) != "fLaC" && bytes.text(0, 3) != "ID3") std::abort();
  if (!loaded && !(scan.title.empty() && scan.artist.empty() && scan.album.empty())) std::abort();
  if (!scorch::isValidUtf8(scan.title) || !scorch::isValidUtf8(scan.artist) || !scorch::isValidUtf8(scan.album) ||
      !scorch::isValidUtf8(scan.albumArtist))
    std::abort();
  const std::string text = scorch::decodeUtf8Text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!scorch::isValidUtf8(text)) std::abort();
  volatile std::size_t n = scan.artist.size() + scan.album.size() + text.size() +
                           static_cast<std::size_t>(scan.trackNumber + scan.discNumber);
  (void)n;
  return 0;
}
