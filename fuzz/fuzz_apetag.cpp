// Feeds arbitrary bytes to the APE tag reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/apetag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::ApeTag tag;
  const bool ok = tag.load(source);
  volatile std::size_t n = ok + tag.tagPresent + static_cast<std::size_t>(tag.tagVersion) +
                           static_cast<std::size_t>(tag.tagSize) + tag.title.size() + tag.artist.size() +
                           tag.album.size() + tag.trackNumber + tag.year.size() + tag.genre.size() +
                           tag.comment.size() + tag.rightsNotice.size();
  (void)n;
  return 0;
}
