// Feeds arbitrary bytes to the Vorbis comment block reader and to the text rule of its
// values, looks every entry up and takes the fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/model/text.h"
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
  const std::string text = scorch::commentText(bytes);
  const scorch::TagFields fields = vc.fields().tagFields();
  if (!scorch::isValidUtf8(text) || !scorch::isValidUtf8(fields.title) || !scorch::isValidUtf8(fields.albumArtist))
    std::abort();
  n = n + text.size() + static_cast<std::size_t>(fields.trackNumber);
  (void)n;
  return 0;
}
