// Feeds arbitrary bytes to the FLAC comment scan (as a file's first bytes) and to the UTF-8
// text decoding, and asks for every value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/model/admissionscan.h"
#include "app/model/utf8text.h"
#include "platform/model/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  const scorch::FlacCommentScan scan = scorch::ScanFlacComments(source);
  const scorch::Bytes bytes(data, size);
  const std::string lower = scorch::ScanFlacComment(bytes, "title");
  // Keys compare without regard to case, and the scan sees no more than its first bytes.
  if (size <= scorch::kFlacScanBytes && lower != scan.Title) std::abort();
  if (!scorch::isValidUtf8(scan.Title) || !scorch::isValidUtf8(scan.Artist) || !scorch::isValidUtf8(scan.Album))
    std::abort();
  const std::string text = scorch::DecodeUtf8Text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!scorch::isValidUtf8(text)) std::abort();
  volatile std::size_t n = scan.Artist.size() + scan.Album.size() + text.size();
  (void)n;
  return 0;
}
