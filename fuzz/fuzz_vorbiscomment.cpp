// Feeds arbitrary bytes to the Vorbis comment block reader and to the lenient UTF-8
// decoding, and looks every entry up.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "readers/lenientutf8.h"
#include "readers/vorbiscomment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::VorbisComment vc;
  volatile bool loaded = vc.load(source);
  (void)loaded;
  volatile std::size_t n = vc.vendor.size() + vc.commentCount;
  for (std::size_t i = 0; i < vc.entries.size(); ++i) {
    const std::string& entry = vc.entries[i];
    const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
    n = n + vc.valueAt(static_cast<std::int32_t>(i)).size() + vc.valueOf(name).size() +
        static_cast<std::size_t>(vc.indexOf(name));
  }
  n = n + vc.valueAt(-1).size() + vc.valueAt(static_cast<std::int32_t>(vc.entries.size())).size();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  n = n + scorch::decodeLenientUtf8(bytes).size();
  (void)n;
  return 0;
}
