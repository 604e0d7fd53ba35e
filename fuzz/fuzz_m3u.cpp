// Feeds arbitrary bytes to the M3U reader: text decoded line by line, comment lines,
// file:// URIs with percent escapes, other URIs and Windows paths.
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/model/playlists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  volatile std::size_t n = 0;
  const std::vector<std::string> paths = scorch::m3uEntryPaths(bytes, "/lists/list.m3u");
  for (const std::string& path : paths) n = n + path.size();
  // Comment lines add nothing, indented or not.
  const std::string withComment = std::string(bytes) + "\n\t#EXTINF:1,x\n  # note\n";
  if (scorch::m3uEntryPaths(withComment, "/lists/list.m3u") != paths) std::abort();
  (void)n;
  return 0;
}
