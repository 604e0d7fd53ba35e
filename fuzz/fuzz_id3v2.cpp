// Feeds arbitrary bytes to the ID3v2 tag reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/id3v2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TID3v2 tag;
  const bool ok = tag.Load(source);
  volatile std::size_t n = ok + tag.TagPresent + tag.TagVersion + static_cast<std::size_t>(tag.TagSize) +
                           tag.Title.size() + tag.Artist.size() + tag.Album.size() + tag.TrackNumber +
                           tag.TrackText.size() + tag.Year.size() + tag.Genre.size() + tag.Comment.size() +
                           tag.Composer.size() + tag.EncodedBy.size() + tag.RightsNotice.size() +
                           tag.Language.size() + tag.UserUrl.size();
  (void)n;
  return 0;
}
