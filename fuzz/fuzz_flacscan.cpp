// Feeds arbitrary bytes to the FLAC comment scan (as a whole file, metadata blocks walked) and to the UTF-8
// text decoding, and asks for every value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "readers/admissionscan.h"
#include "platform/model/utf8text.h"
#include "platform/model/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  const scorch::FlacCommentScan scan = scorch::ScanFlacComments(source);
  const scorch::Bytes bytes(data, size);
  const std::string lower = scorch::ScanFlacComment(bytes, "title");
  // Keys compare without regard to case; without "fLaC" in front nothing is found.
  if (bytes.text(0, 4) != "fLaC" && !(scan.Title.empty() && scan.Artist.empty() && scan.Album.empty()))
    std::abort();
  if (!scorch::isValidUtf8(lower)) std::abort();
  if (!scorch::isValidUtf8(scan.Title) || !scorch::isValidUtf8(scan.Artist) || !scorch::isValidUtf8(scan.Album))
    std::abort();
  const std::string text = scorch::DecodeUtf8Text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!scorch::isValidUtf8(text)) std::abort();
  volatile std::size_t n = scan.Artist.size() + scan.Album.size() + text.size();
  (void)n;
  return 0;
}
