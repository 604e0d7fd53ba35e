// Feeds arbitrary bytes to the MP4 reader's box walk as a whole file and asks for every value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/model/text.h"
#include "readers/mp4file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::Mp4File mp4;
  const bool loaded = mp4.load(source);
  // The texts are always well-formed UTF-8, and a failed walk carries nothing.
  if (!scorch::isValidUtf8(mp4.name) || !scorch::isValidUtf8(mp4.artist) || !scorch::isValidUtf8(mp4.album))
    std::abort();
  if (loaded != mp4.isValid()) std::abort();
  // A file without a sound track is never read as one; only a read file has a decoded rate.
  if (mp4.noSoundTrack && loaded) std::abort();
  if (mp4.outputRate != 0 && !loaded) std::abort();
  if (!(mp4.lengthSeconds() >= 0.0)) std::abort();
  if (mp4.timeScale == 0 && (mp4.duration != 0 || !mp4.name.empty())) std::abort();
  volatile double n = static_cast<double>(scorch::Mp4File::blockSize(size) + mp4.timeScale) + mp4.lengthSeconds();
  (void)n;
  return 0;
}
