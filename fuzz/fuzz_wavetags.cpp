// Feeds arbitrary bytes to the reader of a WAV file's tag chunks (LIST INFO and ID3v2) and
// checks that what it gives is text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/model/text.h"
#include "readers/wavetags.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  const scorch::WaveTags tags = scorch::readWaveTags(source);
  if (tags.info) {
    const scorch::TagFields& f = *tags.info;
    if (!scorch::isValidUtf8(f.title) || !scorch::isValidUtf8(f.artist) || !scorch::isValidUtf8(f.album)) std::abort();
  }
  if (tags.id3v2.tagPresent && !scorch::isValidUtf8(tags.id3v2.title)) std::abort();
  // The tag inside a chunk never reaches past the file.
  if (tags.id3v2.tagSize < 0 || static_cast<std::uint64_t>(tags.id3v2.tagSize) > size) std::abort();
  return 0;
}
