// Feeds arbitrary bytes to the APE tag reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/apetag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TAPEtag tag;
  const bool ok = tag.Load(source);
  volatile std::size_t n = ok + tag.TagPresent + static_cast<std::size_t>(tag.TagVersion) +
                           static_cast<std::size_t>(tag.TagSize) + tag.Title.size() + tag.Artist.size() +
                           tag.Album.size() + tag.TrackNumber + tag.Year.size() + tag.Genre.size() +
                           tag.Comment.size() + tag.RightsNotice.size();
  (void)n;
  return 0;
}
