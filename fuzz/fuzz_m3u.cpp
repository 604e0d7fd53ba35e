// Feeds arbitrary bytes to the M3U reader: text decoded line by line, comment lines,
// file:// URIs with percent escapes, other URIs and Windows paths.
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/model/playlists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  volatile std::size_t n = 0;
  for (const std::string& path : scorch::m3uEntryPaths(bytes, "/lists/list.m3u")) {
    // Comment lines, indented or not, never become paths inside the list's folder (an
    // entry naming another computer's file gives an empty path).
    if (path.rfind("/lists/#", 0) == 0) std::abort();
    n = n + path.size();
  }
  (void)n;
  return 0;
}
