// Feeds arbitrary bytes to the M3U reader: text decoded line by line, comment lines,
// file:// URIs with percent escapes, other URIs and Windows paths.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/model/playlists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  volatile std::size_t n = 0;
  for (const std::string& path : scorch::m3uEntryPaths(bytes, "/lists/list.m3u")) n = n + path.size();
  (void)n;
  return 0;
}
