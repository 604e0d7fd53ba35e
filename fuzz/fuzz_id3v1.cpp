// Feeds arbitrary bytes to the ID3v1 tag reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/id3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TID3v1 tag;
  const bool ok = tag.Load(source);
  volatile std::size_t n = ok + tag.TagPresent + tag.TagVersion + tag.Title.size() + tag.Artist.size() +
                           tag.Album.size() + tag.Year.size() + tag.Comment.size() + tag.TrackNumber +
                           tag.GenreIndex;
  if (tag.GenreIndex < scorch::Id3v1GenreNames.size()) n = n + scorch::Id3v1GenreNames[tag.GenreIndex].size();
  (void)n;
  return 0;
}
